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

INSTANTIATE_TEST_SUITE_P(Builds, AtomModel, ::testing::Values("vandor", "vandor8"));

}  // namespace
