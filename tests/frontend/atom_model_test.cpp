// Whole runs of the atom machine model beside the classic one: how the
// model is chosen, the power-on RAM, and the devices as programs see them
// (field sync, speaker, VIA, ROM protection).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

namespace {
const std::string ROM_PROFILE =
    "ADDRESS = F000\nLOADBIN = " ROMS_DIR "/akernel.rom\n"
    "ADDRESS = C000\nLOADBIN = " ROMS_DIR "/abasic.rom\n"
    "ADDRESS = D000\nLOADBIN = " ROMS_DIR "/afloat.rom\n";

struct Outcome {
    int status;
    std::string errors;
};

class AtomModel : public ::testing::TestWithParam<const char*> {
protected:
    std::string directory;

    void SetUp() override {
        char pattern[] = "/tmp/vandor_atom_model_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override {
        std::string command = "rm -rf '" + directory + "'";
        if (system(command.c_str()) != 0) ADD_FAILURE();
    }
    std::string path(const std::string& name) const { return directory + "/" + name; }
    void file(const std::string& name, const std::string& content) const {
        std::ofstream out(path(name), std::ios::binary);
        out << content;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    Outcome run(const std::string& words, const std::string& script) {
        file("script.txt", script);
        std::string command = "cd '" + directory + "' && " BIN_DIR "/" + GetParam() + " --script=script.txt " +
                              words + " >stdout.txt 2>stderr.txt";
        int raw = system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read("stderr.txt")};
    }
    bool rom_profile(const std::string& more = "") {
        file("VANDOR.INI", "[VANDOR9]\n" + ROM_PROFILE + more + "[VANDOR8]\n" + ROM_PROFILE + more);
        return std::ifstream(ROMS_DIR "/akernel.rom").good();
    }
    // Line `n` (from 1) of a dump.
    std::string line(const std::string& name, int n) const {
        std::istringstream text(read(name));
        std::string result;
        for (int i = 0; i < n; i++)
            if (!std::getline(text, result)) return "<missing>";
        return result;
    }
};

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// BASIC seeds RND from 0008-000B, which the Atom's RAM holds at power-on.
TEST_P(AtomModel, RandomNumbersComeFromThePowerOnRam) {
    if (!rom_profile()) GTEST_SKIP() << "no Atom ROMs in " ROMS_DIR;
    const std::string script = "wait 2000000\nmem 0008 4 seed.bin\ntype PRINT RND\\r\nwait 500000\natom screen.txt\n";
    struct Case { const char* words; bool random; };
    std::string answers[4];
    const Case cases[] = {{"", false}, {"--machine=atom", true}, {"--machine=atom --seed=99", true},
                          {"--machine=atom --seed=99", true}};
    for (int i = 0; i < 4; i++) {
        Outcome result = run(cases[i].words, script);
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(read("seed.bin") != std::string(4, '\0'), cases[i].random) << cases[i].words;
        EXPECT_EQ(trimmed(line("screen.txt", 3)), ">PRINT RND") << cases[i].words;
        answers[i] = trimmed(line("screen.txt", 4));
    }
    EXPECT_EQ(answers[0], "       0>");    // classic: memory starts all zero
    EXPECT_NE(answers[1], answers[0]);
    EXPECT_NE(answers[2], answers[1]);      // another seed, another number
    EXPECT_EQ(answers[3], answers[2]);      // the same seed, the same number
}

// The model: --machine wins, then the profiles' MACHINE key (wherever it
// stands), then the headless default, classic.
TEST_P(AtomModel, OptionThenProfileKeyThenDefault) {
    file("VANDOR.INI", "[VANDOR9]\nADDRESS = 3000\n[VANDOR8]\nADDRESS = 3000\n"
                       "[LATE]\nADDRESS = 3000\nMACHINE = atom\n[BAD]\nMACHINE = spectrum\n");
    const std::string script = "wait 10\nmem 0 100 ram.bin\n";
    struct Case { const char* words; bool atom; };
    for (Case c : {Case{"", false}, Case{"LATE", true}, Case{"--machine=classic LATE", false},
                   Case{"--machine=atom", true}, Case{"--machine=ATOM BAD", true}}) {
        Outcome result = run(c.words, script);
        ASSERT_EQ(result.status, 0) << c.words << ": " << result.errors;
        EXPECT_EQ(read("ram.bin").find_first_not_of('\0') != std::string::npos, c.atom) << c.words;
    }
    Outcome bad = run("BAD", script);
    EXPECT_NE(bad.errors.find("Unknown machine : spectrum"), std::string::npos) << bad.errors;
    for (const char* words : {"--machine=spectrum", "--machine", "--seed=x", "--seed=-1"}) {
        Outcome refused = run(words, script);
        EXPECT_EQ(refused.status, 2) << words;
        EXPECT_NE(refused.errors.find(GetParam()), std::string::npos) << refused.errors;
    }
}

std::string bytes(std::initializer_list<int> values) {
    std::string result;
    for (int value : values) result += static_cast<char>(value);
    return result;
}

// A program measures the field sync with T2 as one would on an Atom: T2
// counts down from FFFF, and its value is taken at four falls of B002 bit 7.
TEST_P(AtomModel, FieldSyncPeriodMeasuredWithTimerTwo) {
    file("prog.bin", bytes({0x78, 0xA9, 0xFF, 0x8D, 0x08, 0xB8, 0x8D, 0x09, 0xB8, 0xA2, 0x00,
                            0x2C, 0x02, 0xB0, 0x10, 0xFB,    // wait while FS is low
                            0x2C, 0x02, 0xB0, 0x30, 0xFB,    // wait while high: it has just fallen
                            0xAD, 0x08, 0xB8, 0x95, 0x00, 0xAD, 0x09, 0xB8, 0x95, 0x01,
                            0xE8, 0xE8, 0xE0, 0x08, 0xD0, 0xE6, 0x4C, 0x25, 0x29}));
    file("VANDOR.INI", "[VANDOR9]\nALTBOOT = 2900\nADDRESS = 2900\nLOADBIN = prog.bin\n"
                       "[VANDOR8]\nALTBOOT = 2900\nADDRESS = 2900\nLOADBIN = prog.bin\n");
    Outcome result = run("--machine=atom", "frames 6\nmem 0 8 t2.bin\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    std::string t2 = read("t2.bin");
    ASSERT_EQ(t2.size(), 8u);
    unsigned values[4];
    for (int i = 0; i < 4; i++) {
        unsigned low = uint8_t(t2[2 * i]), high = uint8_t(t2[2 * i + 1]);
        // The high byte is read 8 cycles after the low one.
        values[i] = ((low < 8 ? high + 1 : high) & 0xFF) * 256 + low;
    }
    for (int i = 0; i < 3; i++) {
        unsigned period = (values[i] - values[i + 1]) & 0xFFFF;
        // 16688.15 cycles, seen through a 7-cycle polling loop.
        EXPECT_GE(period, 16688u - 7) << i;
        EXPECT_LE(period, 16689u + 7) << i;
    }
}

int rising_crossings(const std::string& wav, double* seconds) {
    int crossings = 0;
    size_t count = (wav.size() - 44) / 2;
    int16_t previous = 0;
    for (size_t i = 0; i < count; i++) {
        int16_t sample = int16_t(uint8_t(wav[44 + 2 * i]) | uint8_t(wav[45 + 2 * i]) << 8);
        if (i > 0 && previous < 0 && sample >= 0) crossings++;
        previous = sample;
    }
    *seconds = double(count) / 44100.0;
    return crossings;
}

// A loop that toggles port C bit 2 every 997 cycles' period (1003 Hz),
// through B002 or through B003's bit set and reset.
TEST_P(AtomModel, SpeakerPitchOfAToggleLoop) {
    struct Case { const char* what; std::string on, off; };
    const Case cases[] = {{"B002", bytes({0xA9, 0x04, 0x8D, 0x02, 0xB0}), bytes({0xA9, 0x00, 0x8D, 0x02, 0xB0})},
                          {"B003", bytes({0xA9, 0x05, 0x8D, 0x03, 0xB0}), bytes({0xA9, 0x04, 0x8D, 0x03, 0xB0})}};
    for (const Case& c : cases) {
        file("prog.bin", c.on + bytes({0xA2, 98, 0xCA, 0xD0, 0xFD}) + c.off + bytes({0xA2, 98, 0xCA, 0xD0, 0xFD}) +
                             bytes({0x4C, 0x00, 0x29}));
        file("VANDOR.INI", "[VANDOR9]\nALTBOOT = 2900\nADDRESS = 2900\nLOADBIN = prog.bin\n"
                           "[VANDOR8]\nALTBOOT = 2900\nADDRESS = 2900\nLOADBIN = prog.bin\n");
        Outcome result = run("--machine=atom", "frames 30\nsound tone.wav\nframes 30\nsound second.wav\n");
        ASSERT_EQ(result.status, 0) << result.errors;
        for (const char* name : {"tone.wav", "second.wav"}) {
            std::string wav = read(name);
            ASSERT_GT(wav.size(), 44u) << name;
            EXPECT_EQ(wav.substr(0, 4), "RIFF");
            EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
            double seconds = 0;
            int crossings = rising_crossings(wav, &seconds);
            EXPECT_NEAR(seconds, 0.5, 0.02) << c.what << " " << name;
            EXPECT_NEAR(crossings / seconds, 1e6 / 997, 4) << c.what << " " << name;
        }
    }
}

// The processor's writes to the ROM area and to an empty bank at A000 go
// nowhere in the atom model; the profile still filled C000.
TEST_P(AtomModel, RomWritesIgnored) {
    file("prog.bin", bytes({0xA9, 0x55, 0x8D, 0x00, 0xC0, 0x8D, 0xFF, 0xFF, 0x8D, 0x00, 0xA0, 0x8D, 0x00, 0xE0,
                            0x8D, 0x00, 0x9F, 0x4C, 0x11, 0x29}));
    file("rom.bin", std::string(16, '\xAA'));
    const std::string profile = "ALTBOOT = 2900\nADDRESS = 2900\nLOADBIN = prog.bin\nADDRESS = C000\nLOADBIN = rom.bin\n";
    file("VANDOR.INI", "[VANDOR9]\n" + profile + "[VANDOR8]\n" + profile);
    struct Case { const char* words; int c000, ffff, a000, e000; };
    for (Case c : {Case{"--machine=atom", 0xAA, 0x00, 0x00, 0x00}, Case{"--machine=classic", 0x55, 0x55, 0x55, 0x55}}) {
        Outcome result = run(c.words, "wait 1000\nmem C000 1 c000.bin\nmem FFFF 1 ffff.bin\nmem A000 1 a000.bin\n"
                                      "mem E000 1 e000.bin\nmem 9F00 1 ram.bin\n");
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(uint8_t(read("c000.bin")[0]), c.c000) << c.words;
        EXPECT_EQ(uint8_t(read("ffff.bin")[0]), c.ffff) << c.words;
        EXPECT_EQ(uint8_t(read("e000.bin")[0]), c.e000) << c.words;
        EXPECT_EQ(uint8_t(read("ram.bin")[0]), 0x55) << c.words;
    }
}

// T1 free-running every 1000 cycles interrupts through FFFE; the handler
// counts.  `frames 60` ends at the 60th fall of the field sync, in cycle
// 14650 + 59 x 16688.15 = 999251: 999 interrupts.
TEST_P(AtomModel, ViaTimerInterruptsTheProcessor) {
    // The count starts at 0 (RAM starts in its power-on pattern).
    file("prog.bin", bytes({0x78, 0xA9, 0x00, 0x85, 0x80, 0x85, 0x81, 0xA9, 0xC0, 0x8D, 0x0B, 0xB8, 0xA9, 0xC0,
                            0x8D, 0x0E, 0xB8, 0xA9, 0xE6, 0x8D, 0x04, 0xB8, 0xA9, 0x03, 0x8D, 0x05, 0xB8, 0x58,
                            0x4C, 0x1C, 0x29}));
    file("handler.bin", bytes({0xAD, 0x04, 0xB8, 0xE6, 0x80, 0xD0, 0x02, 0xE6, 0x81, 0x40}));
    file("vector.bin", bytes({0x00, 0x2A}));
    const std::string profile = "ALTBOOT = 2900\nADDRESS = 2900\nLOADBIN = prog.bin\nADDRESS = 2A00\n"
                                "LOADBIN = handler.bin\nADDRESS = FFFE\nLOADBIN = vector.bin\n";
    file("VANDOR.INI", "[VANDOR9]\n" + profile + "[VANDOR8]\n" + profile);
    Outcome result = run("--machine=atom", "frames 60\nmem 80 2 count.bin\n");
    ASSERT_EQ(result.status, 0) << result.errors;
    std::string count = read("count.bin");
    ASSERT_EQ(count.size(), 2u);
    int interrupts = uint8_t(count[0]) | uint8_t(count[1]) << 8;
    EXPECT_NEAR(interrupts, 999, 2);
}

INSTANTIATE_TEST_SUITE_P(Builds, AtomModel, ::testing::Values("vandor", "vandor8"));

}  // namespace
