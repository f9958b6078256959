// The emulator's guarantees about the user's files: no output is one of its
// inputs, files written whole replace their targets only when every byte
// is written, and nothing it did not make is ever removed.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>

#include <cstdlib>
#include <string>
#include <vector>

#include "emulator/cpu/cpu.h"
#include "emulator/frontend/menus.h"
#include "emulator/machine/disk.h"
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

// A program for F000 that prints A-Z on the printer port and loops.
std::string printing_program()
{
    std::string image(4096, '\0');
    const std::string code = "\xA2\x41\x8E\x01\xB8\xE8\xE0\x5B\xD0\xF8\x4C\x0A\xF0";
    image.replace(0, code.size(), code);
    image.replace(0xF3F, 3, std::string("\x4C\x00\xF0", 3));   // FF3F, where a reset starts
    image.replace(0xFFA, 6, std::string("\x0A\xF0\x00\xF0\x0A\xF0", 6));
    return image;
}

// Printer output and debug file that fail are failures: the cause on
// stderr with the file's name, and status 1; the print spooler's own
// failure counts as the printout's.
TEST(VandorSafety, FailedPrinterAndDebugOutputEndWithStatusOne)
{
    struct Case {
        const char* words;
        const char* lp;        // the body of a stand-in `lp` on PATH, or null
        int status;
        const char* message;   // empty: none
    };
    const Case cases[] = {
        {"-pout.prn P", nullptr, 0, ""},
        {"-p/dev/full P", nullptr, 1, "vandor: /dev/full: No space left on device\n"},
        {"-d/dev/full P", nullptr, 1, "vandor: /dev/full: No space left on device\n"},
        {"-p P", "cat > lp.out\n", 0, ""},
        {"-p P", "exit 3\n", 1, "vandor: printer output"},
        {"-p P", "cat > lp.out; exit 4\n", 1, "vandor: printer output: lp failed with status 4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words + std::string(" ") + (c.lp ? c.lp : ""));
        std::string dir = scratch_dir();
        put_file(dir + "/VANDOR.INI", "[P]\nADDRESS = F000\nLOADBIN = p.bin\n");
        put_file(dir + "/p.bin", printing_program());
        // F6 and back: the monitor shows the registers, the debug file's line.
        put_file(dir + "/s.txt", "wait 100000\nkey F6\nwait 100000\ntype c\\r\nwait 100000\nquit\n");
        std::string env;
        if (c.lp) {
            mkdir((dir + "/bin").c_str(), 0755);
            put_file(dir + "/bin/lp", std::string("#!/bin/sh\n") + c.lp);
            chmod((dir + "/bin/lp").c_str(), 0755);
            env = "PATH=" + dir + "/bin:/usr/bin:/bin";
        }
        ProgramRun r = run_in(dir, VANDOR + " --script=s.txt " + c.words, env);
        EXPECT_EQ(r.status, c.status) << r.out;
        if (*c.message) {
            EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        }
        if (c.status == 0) {
            EXPECT_EQ(get_file(dir + (c.lp ? "/lp.out" : "/out.prn")), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        }
    }
}

// What must be a regular file is refused at once when it is a directory,
// a device or a FIFO (never read for ever, never waited on); --type reads
// streams, its job, but no more than 1 MB.
TEST(VandorSafety, HostileInputsEndQuicklyWithAClearError)
{
    struct Case {
        const char* words;
        const char* profiles;   // VANDOR.INI, or null for the ones made below
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"--script=sub T", PROFILES.c_str(), 2, "vandor: the script sub is not a regular file\n"},
        {"--script=/dev/zero T", PROFILES.c_str(), 2, "vandor: the script /dev/zero is not a regular file\n"},
        {"--script=fifo T", PROFILES.c_str(), 2, "vandor: the script fifo is not a regular file\n"},
        {"--script=huge.txt T", PROFILES.c_str(), 2, "vandor: the script huge.txt is too large (16777217 bytes, at most 16777216)\n"},
        {"--script=q.txt T", nullptr, 1, "VANDOR.INI is not a regular file\n"},
        {"--script=q.txt K", "[K]\nADDRESS = 2900\nKEYBOARD = sub\n", 0, "vandor: sub is not a regular file\n"},
        {"--script=q.txt K", "[K]\nADDRESS = 2900\nKEYBOARD = /dev/zero\n", 0, "vandor: /dev/zero is not a regular file\n"},
        {"--script=q.txt K", "[K]\nADDRESS = 2900\nTYPE = fifo\n", 0, "vandor: cannot read fifo: not a regular file\n"},
        {"--type=/dev/zero --script=q.txt T", PROFILES.c_str(), 2, "vandor: /dev/zero is too long to type (at most 1048576 bytes)\n"},
        {"--type=sub --script=q.txt T", PROFILES.c_str(), 2, "vandor: cannot read sub: Is a directory\n"},
    };
    for (const Case& c : cases) {
        for (const char* ini : {"dir", "zero"}) {
            if (c.profiles && std::string(ini) == "zero") continue;
            SCOPED_TRACE(std::string(c.words) + " " + (c.profiles ? "" : ini));
            std::string dir = scratch_dir();
            if (c.profiles) put_file(dir + "/VANDOR.INI", c.profiles);
            else if (std::string(ini) == "dir") mkdir((dir + "/VANDOR.INI").c_str(), 0755);
            else ASSERT_EQ(symlink("/dev/zero", (dir + "/VANDOR.INI").c_str()), 0);
            put_file(dir + "/q.txt", "quit\n");
            mkdir((dir + "/sub").c_str(), 0755);
            ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
            if (std::string(c.words).find("huge") != std::string::npos)
                put_file(dir + "/huge.txt", std::string(16777217, '#'));
            ProgramRun r = run_in(dir, VANDOR + " " + c.words);
            EXPECT_EQ(r.status, c.status) << r.out;
            EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        }
    }
}

// A `type` line of 2 MB costs about its own length, not a gigabyte.
TEST(VandorSafety, ALongTypeLineTakesMemoryInProportion)
{
    std::string dir = safety_dir();
    put_file(dir + "/s.txt", "quit\ntype " + std::string(2 << 20, 'A') + "\n");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(99);
        execl(VANDOR.c_str(), "vandor", "--script=s.txt", "T", static_cast<char*>(nullptr));
        _exit(98);
    }
    int status = 0;
    struct rusage usage;
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_LT(usage.ru_maxrss, 200 * 1024) << "kilobytes";   // it took 944 MB
}

// The load dialog: a file that fails while it is read says so, and names
// the file and the cause on stderr; a directory is refused at the open.
TEST(LoadDialog, ReportsAReadErrorAndRefusesADirectoryAtTheOpen) {
    struct Case {
        const char* keys;
        const char* message;
        const char* cause;
    };
    const Case cases[] = {
        {"/proc/self/mem\r2900\rx", "!!! Bestand kan niet worden gelezen !!!", "/proc/self/mem: Input/output error"},
        {"sub\rx", "!!! Bestand kan niet worden geopend !!!", "sub: is not a regular file"},
        {"/dev/zero\rx", "!!! Bestand kan niet worden geopend !!!", "/dev/zero: is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        enter_scratch_directory();
        fresh_machine();
        mkdir("sub", 0755);
        type_text(c.keys);
        testing::internal::CaptureStderr();
        program_load_dialog();
        std::string said = testing::internal::GetCapturedStderr();
        bool shown = false, address_asked = false;
        for (const std::string& row : screen_rows(1, 25)) {
            shown = shown || row.find(c.message) != std::string::npos;
            address_asked = address_asked || row.find("Start adres") != std::string::npos;
        }
        EXPECT_TRUE(shown) << ::testing::PrintToString(screen_rows(1, 25));
        EXPECT_EQ(address_asked, std::string(c.keys).find("2900") != std::string::npos);
        EXPECT_NE(said.find(c.cause), std::string::npos) << said;
    }
}

// The F2 dialog never binds for writing a file the run keeps for something
// else: the Atom's disk writes would destroy VANDOR.INI or the script.
TEST(DiskDialog, RefusesAFileTheRunKeepsForSomethingElse) {
    enter_scratch_directory();
    fresh_machine();
    input_files_reset();
    write_file("x.ini", std::vector<uint8_t>(2560, 0x41));
    input_files_note("x.ini", "profiles file", INPUT_KEPT);
    type_text("0x.ini\rx");
    testing::internal::CaptureStderr();
    disk_image_dialog();
    std::string said = testing::internal::GetCapturedStderr();
    input_files_reset();
    EXPECT_EQ(disk_drives[0].image, nullptr);
    EXPECT_NE(said.find("x.ini is also the profiles file, not used as a disk"), std::string::npos) << said;
    bool shown = false;
    for (const std::string& row : screen_rows(1, 25)) shown = shown || row.find("*** Disk kan niet geopend worden ***") != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_EQ(read_file("x.ini"), std::vector<uint8_t>(2560, 0x41));
}

}  // namespace
