// --type=FILE and the profile key TYPE on the Atom's ROMs: a BASIC listing
// typed after the boot at the pace the ROM's keyboard routine takes, in
// both builds and models, the screen scrolling on the way; then it runs.
#include "tests/software/software_fixture.h"

namespace {
using TypedFile = SoftwareRun;

TEST_P(TypedFile, AListingArrivesWholeAndRuns) {
    std::string listing;
    for (int line = 10; line <= 300; line += 10)
        listing += std::to_string(line) + " P.\"LINE " + std::to_string(line) + " OF THE LISTING\"\n";
    listing += "310 END\r\nRUN\n";
    write_file("listing.txt", std::vector<uint8_t>(listing.begin(), listing.end()));
    const std::string label = std::string(program()) == "vandor8" ? "VANDOR8" : "VANDOR9";
    struct Case { std::string words, profiles; };
    for (const Case& c : {Case{"--type=listing.txt", ""}, Case{label + " TYPED", "[TYPED]\nTYPE = listing.txt\n"}}) {
        SCOPED_TRACE(c.words);
        // The atom model's ROM waits six fields (0.1 s) before it takes each
        // key, so the listing takes some 100 s of Atom time there.
        ASSERT_EQ(run("wait 80000000\ntype LIST 300\\r\nwait 300000\natom screen.txt\n", c.words, c.profiles), 0);
        const std::vector<std::string> screen = atom_rows("screen.txt", 16);
        // RUN printed every line in order (the last ones are on the screen,
        // 32 characters a row; blanks left out, as the dump drops those at a
        // row's end), then LIST shows line 300 as BASIC stored it.
        std::string shown, printed;
        for (size_t row = 0; row < 13; row++)
            for (char c : screen[row])
                if (c != ' ') shown += c;
        for (int line = 150; line <= 300; line += 10) printed += "LINE" + std::to_string(line) + "OFTHELISTING";
        EXPECT_NE(shown.find(printed + ">LIST300"), std::string::npos) << shown;
        EXPECT_EQ(screen[13], "  300 P.\"LINE 300 OF THE LISTING");
        EXPECT_EQ(screen[14], "\"");
        EXPECT_EQ(screen[15], ">");
    }
}

TEST_P(TypedFile, AFileThatCannotBeReadIsNamed) {
    const std::string script = "atom screen.txt\n";
    EXPECT_EQ(run(script, "--type=missing.txt"), 2);
}

INSTANTIATE_TEST_SUITE_P(Builds, TypedFile, SOFTWARE_SETUPS);
}  // namespace
