// .atm programs on the Atom's ROMs: named on the command line, in a profile
// and through the File I/O menu; BASIC runs at once, machine code starts.
#include "tests/software/software_fixture.h"

namespace {
using Lines = std::vector<std::string>;
using AtmRun = SoftwareRun;

TEST_P(AtmRun, CommandLineProgramsLoadAfterTheBootAndRunWhenAsked) {
    write_file("HELLO.ATM", hello_atm());
    write_file("code.atm", code_atm());
    struct Case { const char* words; const char* typed; Lines screen; };
    const Case cases[] = {
        // BASIC's pointers are set: RUN works without OLD, and LIST shows it.
        {"HELLO.ATM", "type RUN\\r\nwait 300000\ntype LIST\\r\n",
         {"ACORN ATOM", "", ">RUN", "HELLO>LIST", "   10P.\"HELLO\"", "   20END", ">"}},
        {"--run HELLO.ATM", "", {"ACORN ATOM", "", ">HELLO>", ""}},
        {"--run code.atm", "", {"ACORN ATOM", "", ">A>", ""}},
        // Loaded only: the code is there for LINK.
        {"code.atm", "type LINK #3000\\r\n", {"ACORN ATOM", "", ">LINK #3000", "A>", ""}},
        // Both load; only the last one asked to run starts.
        {"--run code.atm HELLO.ATM", "", {"ACORN ATOM", "", ">HELLO>", ""}},
    };
    for (const Case& c : cases) {
        int status = run(std::string("wait 2000000\n") + c.typed + "wait 300000\natom screen.txt\n", c.words);
        EXPECT_EQ(status, 0) << c.words;
        EXPECT_EQ(atom_rows("screen.txt", c.screen.size()), c.screen) << c.words;
    }
}

TEST_P(AtmRun, ProfileKeysLoadAndRun) {
    write_file("HELLO.ATM", hello_atm());
    write_file("CODE.ATM", code_atm());
    // The default profile boots the ROMs; the label GAME adds the programs.
    std::string label = std::string(program()) == "vandor8" ? "VANDOR8" : "VANDOR9";
    int status = run("wait 2000000\nwait 300000\natom screen.txt\nmem 3000 6 code.bin\n", label + " GAME",
                     "[GAME]\nLOADATM = CODE.ATM\nRUNATM = HELLO.ATM\n");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(atom_rows("screen.txt", 3), (Lines{"ACORN ATOM", "", ">HELLO>"}));
    std::vector<uint8_t> code = code_atm();
    EXPECT_EQ(read_file("code.bin"), std::vector<uint8_t>(code.begin() + 22, code.end()));
}

TEST_P(AtmRun, FileMenuLoadsAndStarts) {
    write_file("CODE.ATM", code_atm());
    write_file("HELLO.ATM", hello_atm());
    int status = run(
        "wait 2000000\n"
        "key F2\ntype 5\ntype CODE.ATM\\r\ntext dialog.txt\ntype j\nkey Esc\nwait 300000\n"
        "key F2\ntype 5\ntype HELLO.ATM\\r\ntype n\nkey Esc\nwait 300000\n"
        "type RUN\\r\nwait 300000\natom screen.txt\n");
    EXPECT_EQ(status, 0);
    Lines dialog = text_lines("dialog.txt");
    ASSERT_GE(dialog.size(), 9u);
    EXPECT_EQ(dialog[6], "                 Naam : CODE");
    EXPECT_EQ(dialog[7], "                 Laad : 3000   Start : 3000   Lengte : 0006");
    EXPECT_EQ(atom_rows("screen.txt", 4), (Lines{"ACORN ATOM", "", ">A>RUN", "HELLO>"}));
}

TEST_P(AtmRun, AHeaderThatLiesIsAFailureOnTheCommandLineAndInTheMenu) {
    std::vector<uint8_t> lying = hello_atm();
    lying.resize(lying.size() - 5);
    write_file("LIES.ATM", lying);
    int status = run("wait 10\n", "LIES.ATM");
    EXPECT_EQ(status, 1);
    std::vector<uint8_t> output = read_file("output.txt");
    EXPECT_NE(std::string(output.begin(), output.end())
                  .find(std::string(program()) + ": LIES.ATM: the header's length is longer than the file"),
              std::string::npos);
    status = run("wait 2000000\nkey F2\ntype 5\ntype LIES.ATM\\r\ntext dialog.txt\n");
    EXPECT_EQ(status, 0);
    Lines dialog = text_lines("dialog.txt");
    ASSERT_GE(dialog.size(), 7u);
    EXPECT_EQ(dialog[6], "                 !!! LIES.ATM: the header's length is longer than the file !!!");
}

INSTANTIATE_TEST_SUITE_P(Builds, AtmRun, SOFTWARE_SETUPS);
}  // namespace
