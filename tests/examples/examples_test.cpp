// The project's own Atom programs on the whole machine: vandor runs headless
// on a script in a scratch directory with its own VANDOR.INI, and the Atom
// screen, the 80-column screen and memory it leaves are checked.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Starts the built emulator as a child process and judges it by the files its script leaves
// behind. A test prepares a scratch directory, through shipped_profiles or run_example, and hands
// run a script that waits, presses keys and dumps screens or memory under chosen names. Once run
// has returned 0, screen and bytes read those dumps back for comparison. Script lines take effect
// in order, so a dump shows the machine as the waits and keys before it left it.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
    // The stream closes when the function returns, so the file is complete before a child process
    // opens it.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    // getline drops the line ends, and a final newline adds no empty entry, so a 16-row screen
    // dump gives exactly 16 lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class AtomRun : public testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array, and each
        // test gets a directory of its own.
        char pattern[] = "/tmp/vandor-examples-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    // remove_all deletes the symbolic links made by shipped_profiles, not the ROM images they
    // point to.
    void TearDown() override { fs::remove_all(dir); }

    // PROGRAM --script=script.txt WORDS in the scratch directory; its exit status.
    int run(const std::string& script, const std::string& words, const std::string& program = "vandor") {
        write_file(dir / "script.txt", script);
        // The cd makes the script, VANDOR.INI and the dump files resolve inside the scratch
        // directory. The words reach the shell unquoted so that they can hold several arguments; a
        // caller quotes the paths in them.
        std::string command = "cd '" + dir.string() + "' && '" BIN_DIR "/" + program +
                              "' --script=script.txt " + words + " >out.txt 2>err.txt";
        int status = system(command.c_str());
        // A child ended by a signal gives -1, which cannot be mistaken for the 0 the tests
        // require.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A sample program at 2900, started there by a reset without Ctrl.
    int run_example(const std::string& program, const std::string& script) {
        // The profile name must match the DEMO given on the command line below, because its
        // ALTBOOT is what starts the program at 2900.
        write_file(dir / "VANDOR.INI", "[DEMO]\nALTBOOT = 2900\n");
        return run(script, "-i '" BUILD_DIR "/examples/" + program + ".hex' DEMO");
    }

    // The shipped profiles file with the boot ROM where it says, and roms/
    // holding the Atom's own images only when asked.
    void shipped_profiles(bool real_roms) {
        fs::copy_file(SOURCE_DIR "/VANDOR.INI", dir / "VANDOR.INI");
        fs::create_directories(dir / "build" / "atom");
        fs::create_symlink(BUILD_DIR "/atom/bootrom.bin", dir / "build" / "atom" / "bootrom.bin");
        // The directory is made even when no images are wanted, so that case runs with an empty
        // roms/ instead of none.
        fs::create_directories(dir / "roms");
        if (real_roms)
            for (const char* name : {"akernel.rom", "abasic.rom", "afloat.rom", "dosrom.rom"})
                fs::create_symlink(fs::path(ROMS_DIR) / name, dir / "roms" / name);
    }

    // A missing dump reads as an empty string and gives no lines, which is why tests assert the
    // size before indexing rows.
    std::vector<std::string> screen(const std::string& name) { return lines_of(read_file(dir / name)); }
    std::string bytes(const std::string& name) { return read_file(dir / name); }
    std::string errors() { return read_file(dir / "err.txt"); }
};

// Pixel (x, y) of mode D, 128 x 192 in four colours, from a dump of 8000-97FF.
int pixel(const std::string& video, int x, int y) {
    // A row is 32 bytes of four pixels, the leftmost in the top two bits. Pixel (127, 0) is in
    // byte 31 with a shift of 6 - 2 * 3 = 0. Reading past a short dump makes at() throw.
    uint8_t byte = static_cast<uint8_t>(video.at(static_cast<size_t>(y * 32 + x / 4)));
    return (byte >> (6 - 2 * (x % 4))) & 3;
}

TEST_F(AtomRun, BootRomTitleEchoScreensSoundAndReset) {
    shipped_profiles(false);
    // Numbers for mem are hexadecimal: 8140 is 8000 + 10 * 32, the start of row 10, and 60 bytes
    // cover three rows. Backspace removes the last 4 of 2+2=4 before the dump, and the waits after
    // the control keys give the program time to redraw.
    ASSERT_EQ(run("wait 200000\n"
                  "atom title.txt\n"
                  "type hello, atom!\\r\n"
                  "type 2+2=4\n"
                  "key Backspace\n"
                  "atom typed.txt\n"
                  "mem 8140 60 typed.bin\n"
                  "press Ctrl\nkey G\nrelease Ctrl\nwait 400000\n"
                  "mem B000 1 mode.bin\nmem 8000 20 graphics.bin\n"
                  "key Space\nwait 100000\n"
                  "atom back.txt\nmem B000 1 text_mode.bin\n"
                  "press Ctrl\nkey T\nrelease Ctrl\nwait 100000\n"
                  "text eighty.txt\n"
                  "key Space\nwait 100000\n"
                  "atom after_eighty.txt\n"
                  "press Ctrl\npress S\nwait 200000\nmem B003 1 tone_on.bin\n"
                  "release S\nrelease Ctrl\nwait 100000\nmem B003 1 tone_off.bin\n"
                  "press Ctrl\nkey F9\nrelease Ctrl\nwait 200000\n"
                  "atom reset.txt\n",
                  ""),
              0)
        << errors();

    std::vector<std::string> title = screen("title.txt");
    // The size is asserted because the rows below are indexed without a check.
    ASSERT_EQ(title.size(), 16u);
    EXPECT_EQ(title[0], "        VANDOR BOOT ROM         ");
    EXPECT_TRUE(contains(title[2], "ROMS/"));
    EXPECT_TRUE(contains(title[3], "AKERNEL.ROM") && contains(title[3], "ABASIC.ROM"));
    EXPECT_TRUE(contains(title[4], "AFLOAT.ROM") && contains(title[4], "DOSROM.ROM"));
    EXPECT_EQ(title[10], std::string(32, ' '));

    // Letters come out as the Atom's capitals; SHIFT gives !, + and =.
    std::vector<std::string> typed = screen("typed.txt");
    EXPECT_EQ(typed[10], "HELLO, ATOM!" + std::string(20, ' '));
    EXPECT_EQ(typed[11], "2+2=" + std::string(28, ' '));
    std::string cells = bytes("typed.bin");
    EXPECT_EQ(static_cast<uint8_t>(cells[0]), 0x08);   // H in the 6847's code
    // Row 11 starts 32 bytes into the dump, and column 4 follows the four characters of 2+2=. A0
    // is the space code 20 with the inverse bit 80.
    EXPECT_EQ(static_cast<uint8_t>(cells[32 + 4]), 0xA0) << "the cursor is an inverse space after 2+2=";

    // The upper four bits of B000 tell the display mode here: D while the graphics are shown and 0
    // once the text screen is back.
    EXPECT_EQ(static_cast<uint8_t>(bytes("mode.bin")[0]) >> 4, 0xD);
    // These 32 bytes are the top pixel row. The bytes 00, 55, AA and FF hold four equal pixels of
    // colour 0, 1, 2 and 3, so the row is four bars, each 32 pixels wide.
    EXPECT_EQ(bytes("graphics.bin").substr(0, 0x20), std::string(8, '\x00') + std::string(8, '\x55') +
                                                         std::string(8, '\xAA') + std::string(8, '\xFF'));
    EXPECT_EQ(static_cast<uint8_t>(bytes("text_mode.bin")[0]) >> 4, 0);
    EXPECT_EQ(screen("back.txt"), typed) << "the text screen comes back after graphics";

    std::string eighty = read_file(dir / "eighty.txt");
    EXPECT_TRUE(contains(eighty, "vandor: the project's own boot ROM"));
    EXPECT_TRUE(contains(eighty, "roms/"));
    EXPECT_TRUE(contains(eighty, "akernel.rom") && contains(eighty, "dosrom.rom"));
    // The Atom text screen must survive the visit to the 80-column screen unchanged, typed lines
    // included.
    EXPECT_EQ(screen("after_eighty.txt"), typed);

    // The two readings of B003 differ only in bit 0, set while S is held with Ctrl and clear after
    // the release.
    EXPECT_EQ(bytes("tone_on.bin"), "\x05");
    EXPECT_EQ(bytes("tone_off.bin"), "\x04");

    // Ctrl-F9 starts again through the reset vector: a fresh title screen.
    std::vector<std::string> reset = screen("reset.txt");
    EXPECT_EQ(reset[0], title[0]);
    // Row 10 held the typed greeting before, so finding it blank shows that the title was drawn
    // afresh and not merely left standing.
    EXPECT_EQ(reset[10], std::string(32, ' '));
}

// The NMOS build runs the same ROM from its own default profile.
TEST_F(AtomRun, Vandor8BootsTheBootRom) {
    shipped_profiles(false);
    // No profile is named on the command line, so vandor8 picks its own default from the copied
    // VANDOR.INI.
    ASSERT_EQ(run("wait 200000\ntype abc\natom typed.txt\n"
                  "press Ctrl\nkey G\nrelease Ctrl\nwait 400000\nmem B000 1 mode.bin\n",
                  "", "vandor8"),
              0)
        << errors();
    std::vector<std::string> typed = screen("typed.txt");
    ASSERT_EQ(typed.size(), 16u);
    EXPECT_EQ(typed[0], "        VANDOR BOOT ROM         ");
    EXPECT_EQ(typed[10], "ABC" + std::string(29, ' '));
    EXPECT_EQ(static_cast<uint8_t>(bytes("mode.bin")[0]) >> 4, 0xD);
}

TEST_F(AtomRun, DefaultProfileBootsTheAtomRomsWhenPresent) {
    // Only the kernel image is looked for. The links are created even when a target is absent, so
    // the other three images are assumed to be there with it.
    if (!fs::exists(fs::path(ROMS_DIR) / "akernel.rom")) GTEST_SKIP() << "no Atom ROM images in " ROMS_DIR;
    shipped_profiles(true);
    ASSERT_EQ(run("wait 1000000\natom screen.txt\n", ""), 0) << errors();
    std::vector<std::string> lines = screen("screen.txt");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].substr(0, 10), "ACORN ATOM");
}

TEST_F(AtomRun, GraphicsDrawsStringArtAndTurnsItsColours) {
    // 1800 hexadecimal is 6144 bytes, 192 rows of 32. The second dump is taken after Space and
    // another long wait, so that it holds the redrawn picture.
    ASSERT_EQ(run_example("graphics", "wait 3000000\nmem B000 1 mode.bin\nmem 8000 1800 first.bin\n"
                                      "key Space\nwait 3000000\nmem 8000 1800 second.bin\n"),
              0)
        << errors();
    EXPECT_EQ(static_cast<uint8_t>(bytes("mode.bin")[0]) >> 4, 0xD);
    struct Point { int x, y, first, second; };
    // Each point lists its colour before and after Space. The drawn colours move on by one, 1 to
    // 2, 2 to 3 and 3 round to 1, while background 0 stays, as the middle point checks.
    const Point points[] = {
        {127, 0, 3, 1},    // the frame
        {0, 191, 3, 1},
        {44, 0, 1, 2},     // where a cyan line meets the top edge
        {83, 191, 2, 3},   // and a magenta line the bottom edge
        {64, 96, 0, 0},    // the middle stays black
    };
    std::string first = bytes("first.bin"), second = bytes("second.bin");
    ASSERT_EQ(first.size(), 0x1800u);
    ASSERT_EQ(second.size(), 0x1800u);
    for (const Point& p : points) {
        EXPECT_EQ(pixel(first, p.x, p.y), p.first) << p.x << "," << p.y;
        EXPECT_EQ(pixel(second, p.x, p.y), p.second) << p.x << "," << p.y;
    }
}

TEST_F(AtomRun, MatrixShowsKeysColumnBytesAndModifiers) {
    ASSERT_EQ(run_example("matrix", "wait 200000\natom idle.txt\n"
                                    "press A\nwait 100000\natom a.txt\nmem 8000 200 a.bin\nrelease A\n"
                                    "press LShift\npress Alt\nwait 100000\natom shift.txt\nmem 8000 200 shift.bin\n"),
              0)
        << errors();
    std::vector<std::string> idle = screen("idle.txt");
    ASSERT_EQ(idle.size(), 16u);
    EXPECT_EQ(idle[2].substr(0, 22), "ROW  0 1 2 3 4 5  B001");
    EXPECT_EQ(idle[9].substr(0, 21), " 6   ] # 7 A K U   FF");

    // A is row 6, column 3: B001 reads F7 on that row, and the cell turns inverse.
    std::vector<std::string> a = screen("a.txt");
    EXPECT_EQ(a[9].substr(19, 2), "F7");
    EXPECT_EQ(a[8].substr(19, 2), "FF");
    std::string cells = bytes("a.bin");
    // Matrix column n is at screen column 5 + 2 * n, so column 3 is at 11. 81 is the code 01 for A
    // plus the inverse bit; the 7 two cells to the left keeps its plain 37.
    EXPECT_EQ(static_cast<uint8_t>(cells[9 * 32 + 11]), 0x81);
    EXPECT_EQ(static_cast<uint8_t>(cells[9 * 32 + 9]), 0x37);

    // SHIFT clears bit 7 on every row; Alt is the REPT line of B002.
    std::vector<std::string> shift = screen("shift.txt");
    // Screen rows 3 to 12 are the ten matrix rows. A was released before this dump, so bit 7 is
    // the only one missing from FF.
    for (int row = 3; row <= 12; row++) EXPECT_EQ(shift[static_cast<size_t>(row)].substr(19, 2), "7F") << row;
    cells = bytes("shift.bin");
    // The three labels start at columns 0, 7 and 13 of row 14, and their first letters S, C and R
    // have the codes 13, 03 and 12. Only the labels of held keys carry the added 80.
    EXPECT_EQ(static_cast<uint8_t>(cells[14 * 32 + 0]), 0x80 | 0x13) << "SHIFT in inverse";
    EXPECT_EQ(static_cast<uint8_t>(cells[14 * 32 + 7]), 0x03) << "CTRL not";
    EXPECT_EQ(static_cast<uint8_t>(cells[14 * 32 + 13]), 0x80 | 0x12) << "REPT in inverse";
}

TEST_F(AtomRun, MorseSendsItsMessageAndTypedLetters) {
    ASSERT_EQ(run_example("morse", "wait 20000000\natom message.txt\nmem B003 1 tone.bin\n"
                                   "hold 4000000\nkey S\nwait 4000000\nkey Q\nwait 4000000\n"
                                   "atom typed.txt\nmem A3 1 sent.bin\n"),
              0)
        << errors();
    std::vector<std::string> message = screen("message.txt");
    ASSERT_EQ(message.size(), 16u);
    // The row ends after O because a space and the five characters of R=.-. would reach 34
    // columns, past the 32 available; R therefore opens the next row.
    EXPECT_EQ(message[4], "V=...- A=.- N=-. D=-.. O=---    ");
    EXPECT_EQ(message[5].substr(0, 27), "R=.-. / A=.- T=- O=--- M=--");
    EXPECT_EQ(bytes("tone.bin"), "\x04") << "the tone is off between letters";
    std::vector<std::string> typed = screen("typed.txt");
    EXPECT_EQ(typed[6].substr(0, 14), "S=... Q=--.-  ");
    // 0C is 12: the ten letters of the message plus the typed S and Q. The slash between the two
    // words is not counted.
    EXPECT_EQ(bytes("sent.bin"), "\x0C");
}

TEST_F(AtomRun, Screen80DrawsAndReadsBackTheRegisters) {
    ASSERT_EQ(run_example("screen80", "wait 300000\ntype Atom 80\nwait 100000\ntext typed.txt\n"
                                      "key Backspace\nwait 100000\ntext rubbed.txt\n"),
              0)
        << errors();
    std::vector<std::string> typed = screen("typed.txt");
    ASSERT_EQ(typed.size(), 25u);
    // The dump is UTF-8, where a box character takes several bytes, so tests look for substrings
    // instead of indexing columns. rfind with position 0 checks only the start of the line.
    EXPECT_EQ(typed[0].rfind("╔══", 0), 0u) << typed[0];
    EXPECT_TRUE(contains(typed[1], "The Atom's 80-column screen, written through B010, B011 and B012"));
    EXPECT_TRUE(contains(typed[6], "4x  @  A  B  C  D  E  F  G  H  I  J  K  L  M  N  O"));
    EXPECT_TRUE(contains(typed[20], "║ Atom 80 ")) << "typed as on a PC with Caps Lock on";
    // The text begins at column 2, after the frame and a space, and Atom 80 has seven characters,
    // so the cursor stands at column 9 with the 0 on its left.
    EXPECT_EQ(typed[23], "  Read back: B011 (column) = 09, B012 (row) = 20, B010 (left of the cursor) = 0");
    std::vector<std::string> rubbed = screen("rubbed.txt");
    EXPECT_TRUE(contains(rubbed[20], "║ Atom 8 "));
    // Backspace moves the cursor one column back, to 8, and the character to its left is now the
    // 8.
    EXPECT_EQ(rubbed[23], "  Read back: B011 (column) = 08, B012 (row) = 20, B010 (left of the cursor) = 8");
}
}  // namespace
