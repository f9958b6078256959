// Disk images that survive the end of a run in the middle of a transfer,
// other programs changing the same file, and a second emulator on it: the
// Atom's DOS on the genuine ROMs for the signals, the registers for the rest.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "emulator/frontend/disk_attach.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/memory.h"
#include "fault_harness.h"
#include "tests/monitor/test_host.h"

namespace {

using Bytes = std::vector<uint8_t>;
const std::string VANDOR = BIN_DIR "/vandor";
constexpr uint8_t RESULT_OK = 0x00, RESULT_WRITE_PROTECTED = 0x12;

Bytes concat_sectors(const Bytes& a, const Bytes& b) {
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

bool dos_roms_present() {
    for (const char* rom : {"akernel.rom", "abasic.rom", "afloat.rom", "dosrom.rom"})
        if (!std::filesystem::exists(std::string(ROMS_DIR) + "/" + rom)) return false;
    return true;
}

std::string dos_dir() {
    std::string dir = scratch_dir();
    std::string roms = ROMS_DIR;
    put_file(dir + "/VANDOR.INI", "[VANDOR9]\nADDRESS = F000\nLOADBIN = " + roms + "/akernel.rom\n"
                                  "ADDRESS = C000\nLOADBIN = " + roms + "/abasic.rom\n"
                                  "ADDRESS = D000\nLOADBIN = " + roms + "/afloat.rom\n"
                                  "ADDRESS = E000\nLOADBIN = " + roms + "/dosrom.rom\n");
    put_file(dir + "/d.dsk", std::string(102400, '\0'));
    return dir;
}

const char* const SAVE_PROG = "wait 2000000\ntype LINK #E000\\r\nwait 2000000\n"
                              "type 10 PRINT \"HELLO\"\\r\ntype 20 END\\r\ntype SAVE \"PROG\"\\r\nwait 3000000\nquit\n";
// The DOS writes the catalogue (track 0, sectors 0 and 1) in one command,
// BIG's name put before PROG's in sector 0: the 300th byte is in sector 1.
// Cut there, a torn catalogue has BIG's name on PROG's entry and PROG gone.
const char* const SAVE_BIG_CUT = "wait 2000000\ntype LINK #E000\\r\nwait 2000000\nwatch w 0A04 #300\n"
                                 "type *SAVE BIG 2900 2A00\npress Enter\nuntil break 100000000\n";

// A *SAVE cut short in the middle of writing the catalogue, by each signal
// that ends the program and by the end of the script (as a closed window
// ends the session): the image is exactly as before the *SAVE.  Without
// the cut the same *SAVE completes.
TEST(DiskSafety, ATransferCutShortLeavesTheCatalogueWhole) {
    if (!dos_roms_present()) GTEST_SKIP() << "Atom ROMs not found in " << ROMS_DIR;
    for (int ending : {SIGTERM, SIGINT, SIGHUP, 0}) {
        SCOPED_TRACE(ending);
        std::string dir = dos_dir();
        put_file(dir + "/s1.txt", SAVE_PROG);
        ASSERT_EQ(run_in(dir, VANDOR + " --disk0=d.dsk --script=s1.txt").status, 0);
        std::string before = get_file(dir + "/d.dsk");
        ASSERT_EQ(before.substr(8, 4), "PROG");
        if (ending == 0) {
            put_file(dir + "/s2.txt", std::string(SAVE_BIG_CUT) + "quit\n");
            ProgramRun r = run_in(dir, VANDOR + " --disk0=d.dsk --script=s2.txt");
            EXPECT_EQ(r.status, 0) << r.out;
        } else {
            // The script stops the processor at the cut, says so, and then
            // waits for ever on a FIFO nobody reads, running nothing more.
            ASSERT_EQ(mkfifo((dir + "/hold.fifo").c_str(), 0600), 0);
            put_file(dir + "/s2.txt", std::string(SAVE_BIG_CUT) + "mem 0 1 ready\nmem 0 1 hold.fifo\n");
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (chdir(dir.c_str()) != 0) _exit(99);
                int null = open("/dev/null", O_WRONLY);
                dup2(null, 1);
                dup2(null, 2);
                execl(VANDOR.c_str(), "vandor", "--disk0=d.dsk", "--script=s2.txt", static_cast<char*>(nullptr));
                _exit(98);
            }
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (access((dir + "/ready").c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            kill(child, ending);
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), 128 + ending);
        }
        std::string after = get_file(dir + "/d.dsk");
        EXPECT_EQ(after.substr(0, 512), before.substr(0, 512)) << "the catalogue was torn";
        EXPECT_EQ(after, before);
    }
    // Uncut, the same *SAVE lists both files.
    std::string dir = dos_dir();
    put_file(dir + "/s1.txt", SAVE_PROG);
    ASSERT_EQ(run_in(dir, VANDOR + " --disk0=d.dsk --script=s1.txt").status, 0);
    put_file(dir + "/s2.txt", "wait 2000000\ntype LINK #E000\\r\nwait 2000000\ntype *SAVE BIG 2900 2A00\\r\n"
                              "wait 3000000\nquit\n");
    ASSERT_EQ(run_in(dir, VANDOR + " --disk0=d.dsk --script=s2.txt").status, 0);
    std::string after = get_file(dir + "/d.dsk");
    EXPECT_EQ(after.substr(8, 3), "BIG");
    EXPECT_EQ(after.substr(16, 4), "PROG");
}

// The controller through its registers, in this process.
class DiskImages : public ::testing::Test {
protected:
    void SetUp() override {
        enter_scratch_directory();
        fresh_machine();
        write_file("d.dsk", Bytes(2560, 0x5A));
    }
    void TearDown() override { disk_close_images(); }

    static void start(uint8_t command, int sector, int count) {
        write_byte(0x0A00, command);
        write_byte(0x0A01, 0);
        write_byte(0x0A01, static_cast<uint8_t>(sector));
        write_byte(0x0A01, static_cast<uint8_t>(0x20 | count));
    }
    static Bytes read_sectors(int sector, int count) {
        start(0x53, sector, count);
        Bytes bytes;
        for (int i = 0; i < 256 * count; i++) bytes.push_back(read_byte(0x0A04));
        read_byte(0x0A01);
        return bytes;
    }
    static uint8_t write_sectors(int sector, int count, uint8_t fill) {
        start(0x4B, sector, count);
        for (int i = 0; i < 256 * count; i++) write_byte(0x0A04, fill);
        return read_byte(0x0A01);
    }
};

// No stdio buffer between the controller and the file: what another
// program writes is read at the next command, and what the controller
// wrote is in the file as soon as its command is done.
TEST_F(DiskImages, ReadsAndWritesSeeTheFileAsItIsOnDisk) {
    disk_bind_image(0, std::fopen("d.dsk", "r+b"));
    EXPECT_EQ(read_sectors(1, 2), Bytes(512, 0x5A));
    int other = open("d.dsk", O_WRONLY);
    ASSERT_GE(other, 0);
    Bytes changed(256, 0x33);
    ASSERT_EQ(pwrite(other, changed.data(), 256, 512), 256);
    close(other);
    EXPECT_EQ(read_sectors(1, 2), concat_sectors(Bytes(256, 0x5A), changed));
    EXPECT_EQ(write_sectors(4, 2, 0x77), RESULT_OK);
    Bytes file = read_file("d.dsk");
    EXPECT_EQ(Bytes(file.begin() + 1024, file.begin() + 1536), Bytes(512, 0x77));
}

// A command cut short by the end of the run is dropped whole; one the
// program itself ends early (it reads the result) keeps what it wrote.
TEST_F(DiskImages, ACommandCutShortByTheEndOfTheRunIsDroppedWhole) {
    disk_bind_image(0, std::fopen("d.dsk", "r+b"));
    start(0x4B, 0, 2);
    for (int i = 0; i < 300; i++) write_byte(0x0A04, 0x11);
    disk_close_images();
    EXPECT_EQ(read_file("d.dsk"), Bytes(2560, 0x5A));

    disk_bind_image(0, std::fopen("d.dsk", "r+b"));
    start(0x4B, 0, 2);
    for (int i = 0; i < 300; i++) write_byte(0x0A04, 0x22);
    EXPECT_EQ(read_byte(0x0A01), RESULT_OK);
    disk_close_images();
    Bytes file = read_file("d.dsk");
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 300), Bytes(300, 0x22));
    EXPECT_EQ(Bytes(file.begin() + 300, file.end()), Bytes(2260, 0x5A));
}

// A second program on the same image: the first keeps writing, the second
// gets the image read-only and is told so.
TEST_F(DiskImages, ASecondProgramGetsTheImageReadOnly) {
    int first = open("d.dsk", O_RDWR);
    ASSERT_GE(first, 0);
    ASSERT_EQ(flock(first, LOCK_EX | LOCK_NB), 0);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(disk_attach(0, "d.dsk", false));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("d.dsk: in use by another program: drive 0 is read-only"), std::string::npos) << said;
    EXPECT_TRUE(disk_drives[0].read_only);
    EXPECT_EQ(write_sectors(0, 1, 0x11), RESULT_WRITE_PROTECTED);
    EXPECT_EQ(read_file("d.dsk"), Bytes(2560, 0x5A));
    disk_close_images();
    close(first);

    // Alone, it is written, and holds the lock against the next one.
    ASSERT_TRUE(disk_attach(0, "d.dsk", false));
    EXPECT_FALSE(disk_drives[0].read_only);
    int second = open("d.dsk", O_RDWR);
    EXPECT_NE(flock(second, LOCK_EX | LOCK_NB), 0);
    close(second);
    EXPECT_EQ(write_sectors(0, 1, 0x11), RESULT_OK);
}

// Two emulators, the second started while the first has the image.
TEST(DiskSafety, ASecondEmulatorSaysTheImageIsReadOnly) {
    std::string dir = scratch_dir();
    put_file(dir + "/VANDOR.INI", "[T]\nADDRESS = 2900\n");
    put_file(dir + "/d.dsk", std::string(2560, '\0'));
    put_file(dir + "/q.txt", "quit\n");
    int first = open((dir + "/d.dsk").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(flock(first, LOCK_EX | LOCK_NB), 0);
    ProgramRun r = run_in(dir, VANDOR + " --disk0=d.dsk --script=q.txt T");
    close(first);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("vandor: d.dsk: in use by another program: drive 0 is read-only\n"), std::string::npos) << r.out;
}

}  // namespace
