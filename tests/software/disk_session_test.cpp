// Disk images named at start-up, on the Atom's DOS: a drive bound from the
// command line or a profile, read-only binding, and the size check.
#include <algorithm>

#include "tests/software/software_fixture.h"

namespace {
using Lines = std::vector<std::string>;
using DiskRun = SoftwareRun;

const char* const SAVE_PROGRAM =
    "wait 2000000\ntype LINK #E000\\r\nwait 2000000\n"
    "type 10 PRINT \"HELLO\"\\r\ntype 20 END\\r\ntype SAVE \"PROG\"\\r\nwait 3000000\n";
const char* const LOAD_AND_RUN =
    "wait 2000000\ntype LINK #E000\\r\nwait 2000000\n"
    "type LOAD \"PROG\"\\r\nwait 3000000\ntype RUN\\r\nwait 300000\n";

// The rows of the screen from the one that begins with `first` on, as many as `then` has.
Lines rows_from(const Lines& screen, const std::string& first, size_t count) {
    for (size_t i = 0; i < screen.size(); i++)
        if (screen[i].rfind(first, 0) == 0) return Lines(screen.begin() + i, screen.begin() + std::min(screen.size(), i + count));
    return {};
}

std::string output() {
    std::vector<uint8_t> bytes = read_file("output.txt");
    return std::string(bytes.begin(), bytes.end());
}

TEST_P(DiskRun, ImagesFromTheCommandLineAndProfilesReadOnlyToo) {
    write_file("blank.dsk", std::vector<uint8_t>(102400, 0));
    ASSERT_EQ(run(std::string(SAVE_PROGRAM) + "atom saved.txt\n", "--disk0=blank.dsk"), 0);
    Lines screen = text_lines("saved.txt");
    EXPECT_EQ(rows_from(screen, ">SAVE", 1), (Lines{">SAVE \"PROG\""})) << ::testing::PrintToString(screen);
    std::vector<uint8_t> saved = read_file("blank.dsk");
    ASSERT_EQ(saved.size(), 102400u);
    EXPECT_EQ(std::string(saved.begin() + 8, saved.begin() + 12), "PROG");

    // Read-only: it loads and runs; a SAVE is refused and the image stays.
    ASSERT_EQ(run(std::string(LOAD_AND_RUN) + "type SAVE \"X\"\\r\nwait 3000000\natom ro.txt\n", "--disk0-ro=blank.dsk"), 0);
    screen = text_lines("ro.txt");
    // (the atom model's power-on RAM may leave the DOS's messages off)
    Lines refused = rows_from(screen, ">RUN", 4);
    refused.erase(std::remove_if(refused.begin(), refused.end(),
                                 [](const std::string& row) { return row.rfind("   X ", 0) == 0; }),
                  refused.end());
    refused.resize(3);
    EXPECT_EQ(refused, (Lines{">RUN", "HELLO>SAVE \"X\"", "DISK PROT"})) << ::testing::PrintToString(screen);
    EXPECT_EQ(read_file("blank.dsk"), saved);

    // Profile keys bind both drives; the command line's drive 0 comes
    // after the profiles and wins over theirs (the same image read-only in
    // both drives is allowed).
    write_file("other.dsk", std::vector<uint8_t>(102400, 0));
    std::string label = std::string(program()) == "vandor8" ? "VANDOR8" : "VANDOR9";
    ASSERT_EQ(run("wait 2000000\ntype LINK #E000\\r\nwait 2000000\ntype *DRIVE 1\\r\nwait 2000000\n"
                  "type LOAD \"PROG\"\\r\nwait 3000000\ntype RUN\\r\nwait 300000\n"
                  "type *DRIVE 0\\r\nwait 2000000\ntype NEW\\r\n"
                  "type LOAD \"PROG\"\\r\nwait 3000000\ntype RUN\\r\nwait 300000\natom both.txt\n",
                  "--disk0-ro=blank.dsk " + label + " DISKS", "[DISKS]\nDISK0 = other.dsk\nDISK1RO = blank.dsk\n"),
              0) << output();
    screen = text_lines("both.txt");
    EXPECT_EQ(std::count(screen.begin(), screen.end(), "HELLO>*DRIVE 0"), 1) << ::testing::PrintToString(screen);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), "HELLO>"), 1) << ::testing::PrintToString(screen);
}

TEST_P(DiskRun, ImagesThatAreNoAtomDiskAreRefused) {
    write_file("small.dsk", std::vector<uint8_t>(1000, 0));
    write_file("double.dsk", std::vector<uint8_t>(204800, 0));
    write_file("empty.dsk", {});
    write_file("cut.40t", std::vector<uint8_t>(25600, 0));   // ten tracks: taken
    write_file("good.dsk", std::vector<uint8_t>(102400, 0));
    struct Case { std::string words; std::string message; };
    const Case cases[] = {
        {"--disk0=small.dsk", "small.dsk: 1000 bytes: not an Atom disk image (40 tracks of 10 sectors of 256 bytes, 102400 bytes)"},
        {"--disk1=double.dsk", "double.dsk: 204800 bytes: not an Atom disk image"},
        {"--disk0-ro=empty.dsk", "empty.dsk: 0 bytes: not an Atom disk image"},
        {"--disk1=gone.dsk", "gone.dsk: No such file or directory"},
        {"--disk0=good.dsk --disk1=good.dsk", "good.dsk: already in drive 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run("wait 10\n", c.words), 1) << c.words;
        EXPECT_NE(output().find(std::string(program()) + ": " + c.message), std::string::npos) << c.words << output();
    }
    EXPECT_EQ(run("wait 10\n", "--disk0=cut.40t --disk1-ro=good.dsk"), 0) << output();
    EXPECT_EQ(run("wait 10\n", "--disk0-ro=good.dsk --disk1-ro=good.dsk"), 0) << output();
}

INSTANTIATE_TEST_SUITE_P(Builds, DiskRun, SOFTWARE_SETUPS);
}  // namespace
