// The emulator's guarantees about the user's files: no output is one of its
// inputs, files written whole replace their targets only when every byte
// is written, and nothing it did not make is ever removed.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "emulator/cpu/cpu.h"
#include "emulator/frontend/menus.h"
#include "emulator/machine/memory.h"
#include "emulator/monitor/monitor.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/state/input_files.h"
#include "fault_harness.h"
#include "tests/monitor/test_host.h"

namespace {

const std::string VANDOR = BIN_DIR "/vandor";
const std::string VANDOR8 = BIN_DIR "/vandor8";
const std::string PROFILES = "[T]\nADDRESS = 2900\n";
const std::string PROGRAM = "\xA9\x41\x60 program bytes";

std::string safety_dir()
{
    std::string dir = scratch_dir();
    put_file(dir + "/VANDOR.INI", PROFILES);
    put_file(dir + "/prog.bin", PROGRAM);
    put_file(dir + "/q.txt", "quit\n");
    put_file(dir + "/d.dsk", std::string(2560, '\x5A'));
    return dir;
}

bool temporary_left(const std::string& dir)
{
    DIR* d = opendir(dir.c_str());
    bool found = false;
    while (dirent* entry = d ? readdir(d) : nullptr)
        if (std::string(entry->d_name).find(".tmp-") != std::string::npos) found = true;
    if (d) closedir(d);
    return found;
}

size_t count_lines(const std::string& text)
{
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// Every way of naming an input as the printer output or the debug file is
// refused with one line naming both roles, before any file is touched.
TEST(VandorSafety, NoOutputIsAnInput)
{
    struct Case {
        const std::string* program;
        const char* words;
        const char* message;   // empty: the run goes ahead
    };
    const Case cases[] = {
        {&VANDOR, "-pVANDOR.INI T", "vandor: VANDOR.INI is the printer output and also an input (profiles file), not written over\n"},
        {&VANDOR, "-pvandor.ini T", "vandor: vandor.ini is the printer output and also an input (profiles file), not written over\n"},
        {&VANDOR, "-b2900 prog.bin -pprog.bin T", "vandor: prog.bin is the printer output and also an input (binary file), not written over\n"},
        {&VANDOR, "-pPROG.BIN -b2900 prog.bin T", "vandor: PROG.BIN is the printer output and also an input (binary file), not written over\n"},
        {&VANDOR, "-dprog.bin -b2900 prog.bin T", "vandor: prog.bin is the debug file and also an input (binary file), not written over\n"},
        {&VANDOR, "-b2900 prog.bin -plink.bin T", "vandor: link.bin is the printer output and also an input (binary file), not written over\n"},
        {&VANDOR, "-b2900 prog.bin -phard.bin T", "vandor: hard.bin is the printer output and also an input (binary file), not written over\n"},
        {&VANDOR, "--disk0=d.dsk -pd.dsk T", "vandor: d.dsk is the printer output and also an input (disk image of drive 0), not written over\n"},
        {&VANDOR, "--disk1=d.dsk -dd.dsk T", "vandor: d.dsk is the debug file and also an input (disk image of drive 1), not written over\n"},
        {&VANDOR, "-pq.txt T", "vandor: q.txt is the printer output and also an input (script), not written over\n"},
        {&VANDOR8, "-pVANDOR.INI T", "vandor8: VANDOR.INI is the printer output and also an input (profiles file), not written over\n"},
        {&VANDOR8, "-b2900 prog.bin -pprog.bin T", "vandor8: prog.bin is the printer output and also an input (binary file), not written over\n"},
        {&VANDOR, "-b2900 prog.bin -pout.prn -dout.dbg T", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        std::string dir = safety_dir();
        ASSERT_EQ(symlink("prog.bin", (dir + "/link.bin").c_str()), 0);
        ASSERT_EQ(link((dir + "/prog.bin").c_str(), (dir + "/hard.bin").c_str()), 0);
        ProgramRun r = run_in(dir, *c.program + " --script=q.txt " + c.words);
        EXPECT_EQ(get_file(dir + "/VANDOR.INI"), PROFILES);
        EXPECT_EQ(get_file(dir + "/prog.bin"), PROGRAM);
        EXPECT_EQ(get_file(dir + "/d.dsk"), std::string(2560, '\x5A'));
        EXPECT_EQ(get_file(dir + "/q.txt"), "quit\n");
        if (*c.message == '\0') {
            EXPECT_EQ(r.status, 0) << r.out;
            continue;
        }
        EXPECT_EQ(r.status, 1) << r.out;
        size_t at = r.out.find(c.message);
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_EQ(count_lines(r.out.substr(at)), 1u) << r.out;
        // The debug file is not made when the printer output is refused.
        EXPECT_NE(access((dir + "/out.dbg").c_str(), F_OK), 0);
    }
}

// The same for the printer output and the debug file named as one file.
TEST(VandorSafety, PrinterOutputAndDebugFileAreNotOneFile)
{
    std::string dir = safety_dir();
    ProgramRun r = run_in(dir, VANDOR + " --script=q.txt -dout.txt -pout.txt T");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("vandor: out.txt is the printer output and also the debug file, not written over\n"),
              std::string::npos)
        << r.out;
}

// The script's dumps and pictures: written whole through links, refused on
// what the run still uses, and on failure the old file, a device node or a
// link to one stays exactly where and what it was.
TEST(VandorSafety, ScriptOutputsReplaceTheirTargetsWholeOrNotAtAll)
{
    struct Case {
        const char* line;
        const char* message;   // empty: written
    };
    const Case cases[] = {
        {"mem 2900 3 link.out", ""},
        {"text link.out", ""},
        {"shot link.out", ""},
        {"mem 2900 3 kept.out", ""},
        {"mem 2900 3 VANDOR.INI", "vandor: VANDOR.INI is the memory dump and also an input (profiles file), not written over\n"},
        {"text s.txt", "vandor: s.txt is the text dump and also an input (script), not written over\n"},
        {"atom d.dsk", "vandor: d.dsk is the Atom screen dump and also an input (disk image of drive 0), not written over\n"},
        {"shot out.prn", "vandor: out.prn is the screenshot and also the printer output, not written over\n"},
        {"shot full.link", "cannot write full.link: No space left on device\n"},
        {"shot fulldev", "cannot write fulldev: No space left on device\n"},
        {"mem 0 100 fulldev", "cannot write fulldev: No space left on device\n"},
        {"shot sub", "cannot write sub: Is a directory\n"},
        {"shot nodir/x.png", "cannot write nodir/x.png: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string dir = safety_dir();
        put_file(dir + "/target.out", "old");
        put_file(dir + "/kept.out", "old");
        chmod((dir + "/kept.out").c_str(), 0640);
        mkdir((dir + "/sub").c_str(), 0755);
        ASSERT_EQ(symlink("target.out", (dir + "/link.out").c_str()), 0);
        ASSERT_EQ(symlink("/dev/full", (dir + "/full.link").c_str()), 0);
        bool node = mknod((dir + "/fulldev").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
        if (!node && std::string(c.line).find("fulldev") != std::string::npos) continue;   // not root
        put_file(dir + "/s.txt", std::string("wait 1000\n") + c.line + "\nquit\n");
        ProgramRun r = run_in(dir, VANDOR + " --script=s.txt --disk0=d.dsk -b2900 prog.bin -pout.prn T");
        struct stat info;
        ASSERT_EQ(lstat((dir + "/link.out").c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        ASSERT_EQ(lstat((dir + "/full.link").c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        if (node) {
            ASSERT_EQ(lstat((dir + "/fulldev").c_str(), &info), 0);
            EXPECT_TRUE(S_ISCHR(info.st_mode));
        }
        EXPECT_EQ(get_file(dir + "/VANDOR.INI"), PROFILES);
        EXPECT_EQ(get_file(dir + "/d.dsk"), std::string(2560, '\x5A'));
        EXPECT_FALSE(temporary_left(dir));
        if (*c.message == '\0') {
            EXPECT_EQ(r.status, 0) << r.out;
            continue;
        }
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(get_file(dir + "/target.out"), "old");
    }
    // What the written cases left: the link's target replaced, its mode kept.
    std::string dir = safety_dir();
    put_file(dir + "/kept.out", "old");
    chmod((dir + "/kept.out").c_str(), 0640);
    ASSERT_EQ(symlink("kept.out", (dir + "/link.out").c_str()), 0);
    put_file(dir + "/s.txt", "wait 1000\nmem 2900 3 link.out\nquit\n");
    ProgramRun r = run_in(dir, VANDOR + " --script=s.txt -b2900 prog.bin T");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(get_file(dir + "/kept.out"), PROGRAM.substr(0, 3));
    struct stat info;
    ASSERT_EQ(stat((dir + "/kept.out").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A small tmpfs, full to the last byte, for the in-session writers: the
// monitor's w and the save dialog.  Needs root and a sandbox that lets it mount.
class FullFileSystem : public ::testing::Test {
protected:
    std::string mount_point;
    bool mounted = false;

    void SetUp() override {
        std::string dir = enter_scratch_directory();
        fresh_machine(4);
        input_files_reset();
        mount_point = dir + "/fs";
        mkdir(mount_point.c_str(), 0755);
        if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
        std::string cmd = "mount -t tmpfs -o size=64k vandorsafety '" + mount_point + "' 2>/dev/null";
        mounted = system(cmd.c_str()) == 0;
        if (!mounted) GTEST_SKIP() << "cannot mount a tmpfs here";
        write_text_file("fs/old.bin", "the old file");
        FILE* filler = fopen("fs/filler", "wb");
        ASSERT_NE(filler, nullptr);
        while (fputc(0, filler) != EOF && fflush(filler) == 0) {}
        fclose(filler);
        for (int i = 0; i < 0x1000; i++) atom_memory[0x2900 + i] = static_cast<uint8_t>(i);
    }
    void TearDown() override {
        if (mounted && system(("umount '" + mount_point + "'").c_str()) != 0)
            (void)!system(("umount -l '" + mount_point + "'").c_str());
    }
    std::string old_file() {
        std::vector<uint8_t> bytes = read_file("fs/old.bin");
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(FullFileSystem, MonitorWriteKeepsTheOldFile) {
    cpu = CpuState{0x1000, 0xFF, 0, 0, 0, 0x04};
    type_text("w fs/old.bin 2900 1000\r");
    type_text("c\r");
    maintenance_monitor();
    restore_keyboard_handler();
    EXPECT_EQ(screen_row(6), ">> Write to file 'fs/old.bin' : ** Write error **");
    EXPECT_EQ(old_file(), "the old file");
    EXPECT_FALSE(temporary_left("fs"));
}

TEST_F(FullFileSystem, SaveDialogOverwriteKeepsTheOldFile) {
    type_text("fs/old.bin\rj2900\r38FF\rx");
    program_save_dialog();
    bool shown = false;
    for (const std::string& row : screen_rows(1, 25))
        shown = shown || row.find("!!! Bestand kan niet worden weggeschreven !!!") != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_EQ(old_file(), "the old file");
    EXPECT_FALSE(temporary_left("fs"));
}

}  // namespace
