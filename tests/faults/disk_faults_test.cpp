// Disk images that cannot be written: read-only, missing, and on a file
// system that is full.  The controller's result says so, the dialogs say
// so on the screen, and what was written before stays written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "emulator/frontend/menus.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/memory.h"
#include "tests/monitor/test_host.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t RESULT_OK = 0x00, RESULT_NOT_READY = 0x10, RESULT_WRITE_FAULT = 0x16;

// One sector through the Atom's registers, as its disk routines write it.
uint8_t write_sector(int track, int sector, uint8_t fill) {
    write_byte(0x0A00, 0x4B);
    write_byte(0x0A01, static_cast<uint8_t>(track));
    write_byte(0x0A01, static_cast<uint8_t>(sector));
    write_byte(0x0A01, 0x21);
    for (int i = 0; i < 256; i++) write_byte(0x0A04, fill);
    return read_byte(0x0A01);
}

Bytes read_sector(int track, int sector) {
    write_byte(0x0A00, 0x53);
    write_byte(0x0A01, static_cast<uint8_t>(track));
    write_byte(0x0A01, static_cast<uint8_t>(sector));
    write_byte(0x0A01, 0x21);
    Bytes bytes;
    for (int i = 0; i < 256; i++) bytes.push_back(read_byte(0x0A04));
    read_byte(0x0A01);
    return bytes;
}

Bytes concat(const Bytes& a, const Bytes& b) {
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

// A small tmpfs of its own, when this process may mount one (root, and a
// sandbox that allows it).
class SmallFileSystem : public ::testing::Test {
protected:
    std::string mount_point;
    bool mounted = false;

    void SetUp() override {
        std::string dir = enter_scratch_directory();
        fresh_machine();
        mount_point = dir + "/fs";
        mkdir(mount_point.c_str(), 0755);
    }
    bool mount_small(const char* options) {
        if (geteuid() != 0) return false;
        std::string cmd = "mount -t tmpfs -o " + std::string(options) + " vandorfault '" + mount_point + "' 2>/dev/null";
        mounted = system(cmd.c_str()) == 0;
        return mounted;
    }
    void remount_read_only() {
        ASSERT_EQ(system(("mount -o remount,ro '" + mount_point + "'").c_str()), 0);
    }
    // Fills the file system to the last byte.
    void fill_up() {
        FILE* filler = fopen((mount_point + "/filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        static const char block[512] = {};
        while (fwrite(block, 1, sizeof block, filler) == sizeof block && fflush(filler) == 0) {}
        fclose(filler);
        FILE* last = fopen((mount_point + "/filler2").c_str(), "wb");
        if (last) {
            while (fputc(0, last) != EOF && fflush(last) == 0) {}
            fclose(last);
        }
    }
    void TearDown() override {
        disk_close_images();
        if (mounted) {
            if (system(("umount '" + mount_point + "'").c_str()) != 0)
                (void)!system(("umount -l '" + mount_point + "'").c_str());
        }
    }
};

TEST_F(SmallFileSystem, ImageOpenedReadOnlyKeepsItsBytesAndReportsWriteFault) {
    write_file("ro.dsk", Bytes(2560, 0x5A));
    disk_bind_image(0, std::fopen("ro.dsk", "rb"));
    EXPECT_EQ(write_sector(0, 1, 0x11), RESULT_WRITE_FAULT);
    EXPECT_EQ(read_sector(0, 1), Bytes(256, 0x5A));
    // The next command starts afresh: a read of a good sector is clean.
    read_sector(0, 2);
    EXPECT_EQ(read_byte(0x0A01), RESULT_OK);
    disk_close_images();
    EXPECT_EQ(read_file("ro.dsk"), Bytes(2560, 0x5A));
}

TEST_F(SmallFileSystem, NoImageIsNotReady) {
    EXPECT_EQ(write_sector(0, 0, 0x11), RESULT_NOT_READY);
    EXPECT_EQ(read_sector(3, 4), Bytes(256, 0x00));
}

// As root a mode of 0444 does not stop a write; a read-only mount does.
TEST_F(SmallFileSystem, DialogOnAReadOnlyImageRefusesAndNeverWipesIt) {
    std::string name = "fs/game.dsk";
    if (geteuid() == 0) {
        if (!mount_small("size=64k")) GTEST_SKIP() << "cannot mount a tmpfs here";
        write_file(name, Bytes(5120, 0x77));
        remount_read_only();
    } else {
        write_file(name, Bytes(5120, 0x77));
        chmod(name.c_str(), 0444);
    }
    type_text(("0" + name + "\rx").c_str());
    disk_image_dialog();
    EXPECT_EQ(disk_drives[0].image, nullptr);
    EXPECT_EQ(screen_row(11), std::string(15, ' ') + "*** Disk kan niet geopend worden ***");
    EXPECT_EQ(read_file(name), Bytes(5120, 0x77));
}

TEST_F(SmallFileSystem, NewImageThatDoesNotFitIsReportedAndNotLeftHalfMade) {
    if (!mount_small("size=32k")) GTEST_SKIP() << "cannot mount a tmpfs here";
    type_text("1fs/new.dsk\rjx");
    disk_image_dialog();
    EXPECT_EQ(disk_drives[1].image, nullptr);
    EXPECT_EQ(screen_row(13), std::string(15, ' ') + "*** Disk kan niet aangemaakt worden ***");
    EXPECT_NE(access("fs/new.dsk", F_OK), 0);
}

TEST_F(SmallFileSystem, FullFileSystemFaultsTheWriteAndKeepsWhatWasWritten) {
    if (!mount_small("size=64k")) GTEST_SKIP() << "cannot mount a tmpfs here";
    write_file("fs/disk.dsk", Bytes(8192, 0x5A));
    fill_up();
    disk_bind_image(0, std::fopen("fs/disk.dsk", "r+b"));
    ASSERT_NE(disk_drives[0].image, nullptr);
    // Inside the image: the blocks are there already, so the write goes through.
    EXPECT_EQ(write_sector(0, 0, 0x11), RESULT_OK);
    // Far past its end the image would grow, and there is no room.
    EXPECT_EQ(write_sector(39, 9, 0x22), RESULT_WRITE_FAULT);
    EXPECT_EQ(write_sector(0, 1, 0x33), RESULT_OK);
    disk_close_images();
    Bytes expected = concat(concat(Bytes(256, 0x11), Bytes(256, 0x33)), Bytes(8192 - 512, 0x5A));
    Bytes on_disk = read_file("fs/disk.dsk");
    ASSERT_GE(on_disk.size(), expected.size());
    EXPECT_EQ(Bytes(on_disk.begin(), on_disk.begin() + 8192), expected);
}

} // namespace
