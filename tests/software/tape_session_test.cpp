// Tape images on the Atom's own kernel: a program SAVEd to a UEF (and to a
// CSW) and LOADed back from it, by the fast tape trap in the classic model
// and through the cassette interface's signal in the atom model; the tape
// counter's wind to the next block, and the options' refusals.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "emulator/machine/uef.h"

#include "tests/software/software_fixture.h"

namespace {
using Lines = std::vector<std::string>;
using TapeRun = SoftwareRun;

// The kernel asks for a key after "RECORD TAPE" and "PLAY TAPE", as on the
// Atom.  The waits leave time for the atom model's signal at 300 baud
// (SAVE writes 2 s of tone before a block and waits 2 s after it).
const char* const SAVE_TWO =
    "wait 2000000\ntype 10 PRINT \"HELLO\"\\r\ntype SAVE \"ONE\"\\r\nwait 100000\nkey Space\nwait 10000000\n"
    "type 10 PRINT \"AGAIN\"\\r\ntype SAVE \"TWO\"\\r\nwait 100000\nkey Space\nwait 10000000\natom saved.txt\n";
const char* const LOAD_TWO =
    "wait 2000000\ntype LOAD \"TWO\"\\r\nwait 100000\nkey Space\nwait 20000000\ntype RUN\\r\nwait 300000\natom loaded.txt\n";

std::string output() {
    std::vector<uint8_t> bytes = read_file("output.txt");
    return std::string(bytes.begin(), bytes.end());
}

Lines rows(const std::string& file, size_t first, size_t count) {
    Lines screen = text_lines(file);
    screen.resize(first + count);
    return Lines(screen.begin() + long(first), screen.end());
}

TEST_P(TapeRun, SaveToAnImageAndLoadItBack) {
    for (const char* name : {"prog.uef", "prog.csw"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(run(SAVE_TWO, std::string("--tape-save=") + name), 0) << output();
        EXPECT_EQ(rows("saved.txt", 2, 6), (Lines{">10 PRINT \"HELLO\"", ">SAVE \"ONE\"", "RECORD TAPE", ">10 PRINT \"AGAIN\"",
                                                   ">SAVE \"TWO\"", "RECORD TAPE"}));
        std::vector<uint8_t> image = read_file(name);
        ASSERT_GT(image.size(), 40u);
        // LOAD "TWO" names the file it passes over, as the Atom does.
        ASSERT_EQ(run(LOAD_TWO, std::string("--tape=") + name), 0) << output();
        EXPECT_EQ(rows("loaded.txt", 2, 5), (Lines{">LOAD \"TWO\"", "PLAY TAPE", "ONE", ">RUN", "AGAIN"}));
        EXPECT_EQ(read_file(name), image);   // played, not changed
    }
    // A UEF image gzip-compressed, as archives hand them out, and the
    // profile key.
    ASSERT_EQ(system("gzip -c prog.uef > packed.uef"), 0);
    ASSERT_EQ(run("wait 2000000\ntype LOAD \"ONE\"\\r\nwait 100000\nkey Space\nwait 20000000\ntype RUN\\r\nwait 300000\n"
                  "atom packed.txt\n",
                  std::string(program()) == "vandor8" ? "VANDOR8 TAPES" : "VANDOR9 TAPES", "[TAPES]\nTAPE = packed.uef\n"),
              0)
        << output();
    EXPECT_EQ(rows("packed.txt", 2, 4), (Lines{">LOAD \"ONE\"", "PLAY TAPE", ">RUN", "HELLO"}));
}

TEST_P(TapeRun, OptionsRefuseWhatTheyCannotUse) {
    write_file("noise.uef", std::vector<uint8_t>{'n', 'o', 'i', 's', 'e'});
    struct Case { std::string words; const char* message; };
    const Case cases[] = {
        {"--tape=missing.uef", "missing.uef: No such file or directory"},
        {"--tape=noise.uef", "noise.uef: not a UEF or CSW tape image"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run("quit\n", c.words), 1) << c.words;
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
    }
    // A record file that is the tape being played is refused, not written over.
    ASSERT_EQ(run(SAVE_TWO, "--tape-save=prog.uef"), 0) << output();
    std::vector<uint8_t> image = read_file("prog.uef");
    EXPECT_EQ(run("quit\n", "--tape=prog.uef --tape-save=prog.uef"), 1);
    EXPECT_NE(output().find("prog.uef: is an input of this run, not written over"), std::string::npos) << output();
    EXPECT_EQ(read_file("prog.uef"), image);
}

// F2 6: the image's name and the counter after a LOAD, the rewind, and a
// second LOAD of the same program from the start.
TEST_P(TapeRun, MenuShowsTheCounterAndRewinds) {
    ASSERT_EQ(run(SAVE_TWO, "--tape-save=prog.uef"), 0) << output();
    ASSERT_EQ(run(std::string(LOAD_TWO) + "key F2\nkey 6\ntext wound.txt\nkey T\ntext rewound.txt\nkey Esc\nkey Esc\n"
                  "type LOAD \"TWO\"\\r\nwait 100000\nkey Space\nwait 20000000\ntype RUN\\r\nwait 300000\natom again.txt\n",
                  "--tape=prog.uef"),
              0)
        << output();
    auto row = [](const std::string& file, const std::string& label) {
        for (const std::string& line : text_lines(file))
            if (line.rfind("                 " + label, 0) == 0) return line.substr(17);
        return std::string("(no row " + label + ")");
    };
    EXPECT_EQ(row("wound.txt", "Band "), "Band     : prog.uef");
    // Both blocks were read: the counter stands at the end of the tape.
    unsigned at = 0, size = 0;
    ASSERT_EQ(sscanf(row("wound.txt", "Teller").c_str(), "Teller   : %u van %u bytes", &at, &size), 2);
    EXPECT_GT(size, 40u);
    EXPECT_EQ(at, size);
    // (The atom model's deck adds whether it moves.)
    EXPECT_EQ(row("rewound.txt", "Teller").rfind("Teller   : 0 van " + std::to_string(size) + " bytes", 0), 0u)
        << row("rewound.txt", "Teller");
    Lines again = text_lines("again.txt");
    EXPECT_EQ(std::count(again.begin(), again.end(), "AGAIN"), 2) << ::testing::PrintToString(again);
}

// The atom model: the signal SAVE writes holds the bytes the fast tape
// trap records, and each reads the other's tape.
TEST_P(TapeRun, SignalAndFastTapeMakeAndReadTheSameTape) {
    if (strcmp(GetParam().machine, "atom") != 0) GTEST_SKIP() << "the classic model has no cassette signal";
    ASSERT_EQ(run(SAVE_TWO, "--tape-save=signal.uef"), 0) << output();
    ASSERT_EQ(run(SAVE_TWO, "--fast-tape --tape-save=fast.uef"), 0) << output();
    TapeBytes tapes[2];
    const char* names[2] = {"signal.uef", "fast.uef"};
    for (int i = 0; i < 2; i++) {
        std::vector<uint8_t> image = read_file(names[i]);
        char cause[200];
        ASSERT_TRUE(uef_parse(image.data(), image.size(), tapes[i], cause, sizeof cause)) << names[i] << cause;
    }
    EXPECT_GT(tapes[0].data.size(), 40u);
    EXPECT_EQ(tapes[0].data, tapes[1].data);
    ASSERT_EQ(run(LOAD_TWO, "--fast-tape --tape=signal.uef"), 0) << output();
    EXPECT_EQ(rows("loaded.txt", 2, 5), (Lines{">LOAD \"TWO\"", "PLAY TAPE", "ONE", ">RUN", "AGAIN"}));
    ASSERT_EQ(run(LOAD_TWO, "--tape=fast.uef"), 0) << output();
    EXPECT_EQ(rows("loaded.txt", 2, 5), (Lines{">LOAD \"TWO\"", "PLAY TAPE", "ONE", ">RUN", "AGAIN"}));
}

INSTANTIATE_TEST_SUITE_P(Both, TapeRun, SOFTWARE_SETUPS);
}  // namespace
