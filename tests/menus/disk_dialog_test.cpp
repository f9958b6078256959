// Binding disk image files to the two drives through the File I/O menu's
// disk dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator/frontend/menus.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/memory.h"
#include "tests/monitor/test_host.h"

namespace {

using Bytes = std::vector<uint8_t>;
std::string blanks(int count) { return std::string(count, ' '); }

class DiskDialog : public ::testing::Test {
protected:
    void SetUp() override {
        enter_scratch_directory();
        fresh_machine();
        atom_memory[0x00EE] = 0xFF;
    }
    void TearDown() override { disk_close_images(); }
    // A drive bound to a file of its own, to see what the dialog does to it.
    FILE* bind_old_image(int drive) {
        write_file("old.dsk", Bytes(512, 0x5A));
        FILE* image = std::fopen("old.dsk", "r+b");
        disk_bind_image(drive, image);
        return image;
    }
};

TEST_F(DiskDialog, MissingImageIsCreatedAsZerosOnRequest) {
    type_text("1new.dsk\rxj");
    disk_image_dialog();
    EXPECT_EQ(read_file("new.dsk"), Bytes(102400, 0));
    EXPECT_NE(disk_drives[1].image, nullptr);
    EXPECT_EQ(disk_drives[0].image, nullptr);
    EXPECT_EQ(atom_memory[0x00EE], 0x7F);
    EXPECT_EQ(screen_row(5), blanks(15) + "Geef DriveNummer (0/1) voor ATOM Diskette : 1");
    EXPECT_EQ(screen_row(7), blanks(15) + "Geef Bestandsnaam van ATOM Diskette :");
    EXPECT_EQ(screen_row(9), blanks(15) + ">new.dsknew.dsk");
    EXPECT_EQ(screen_row(11), blanks(15) + "DISK niet gevonden, AANMAKEN (j/n) ? j");
}

TEST_F(DiskDialog, ExistingImageIsBoundAsItIs) {
    write_file("game.dsk", Bytes(2560, 0x33));
    type_text("0game.dsk\r");
    disk_image_dialog();
    ASSERT_NE(disk_drives[0].image, nullptr);
    // The controller reads the bound file: sector 0 of track 0.
    write_byte(0x0A00, 0x53);
    write_byte(0x0A01, 0);
    write_byte(0x0A01, 0);
    write_byte(0x0A01, 1);
    EXPECT_EQ(read_byte(0x0A04), 0x33);
    EXPECT_EQ(read_file("game.dsk"), Bytes(2560, 0x33));
}

TEST_F(DiskDialog, WaysOutLeaveTheDriveAsTheySay) {
    struct Case {
        const char* keys;
        bool old_kept;
        uint8_t byte_ee;
    };
    const Case cases[] = {
        {"\x1b", true, 0xFF},          // Esc at the drive prompt changes nothing
        {"0\x1b", false, 0xFF},        // Esc at the name: the drive is now closed
        {"0\r", false, 0x7F},          // an empty name closes the drive
        {"0none.dsk\rn", false, 0x7F}, // no new image wanted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SetUp();
        FILE* old = bind_old_image(0);
        type_text(c.keys);
        disk_image_dialog();
        EXPECT_EQ(disk_drives[0].image, c.old_kept ? old : nullptr);
        EXPECT_EQ(atom_memory[0x00EE], c.byte_ee);
        EXPECT_FALSE(std::filesystem::exists("none.dsk"));
        disk_close_images();
    }
}

TEST_F(DiskDialog, OtherKeysAtTheDrivePromptAreIgnored) {
    FILE* old = bind_old_image(0);
    type_text("2");
    press_key(SCAN_UP, true);
    press_key(SCAN_F1);
    type_text("1\r");
    disk_image_dialog();
    EXPECT_EQ(disk_drives[0].image, old);
    EXPECT_EQ(disk_drives[1].image, nullptr);
    EXPECT_EQ(screen_row(5), blanks(15) + "Geef DriveNummer (0/1) voor ATOM Diskette : 1");
}

TEST_F(DiskDialog, PickerChoosesOrCancels) {
    write_file("a.dsk", Bytes(256, 1));
    type_text("0*.dsk\r\r");
    disk_image_dialog();
    EXPECT_NE(disk_drives[0].image, nullptr);

    type_text("0*.dsk\r\x1b");
    disk_image_dialog();
    EXPECT_EQ(disk_drives[0].image, nullptr);
}

TEST_F(DiskDialog, ImagesThatCannotBeCreatedOrOpened) {
    type_text("0nodir/x.dsk\rjx");
    disk_image_dialog();
    EXPECT_EQ(disk_drives[0].image, nullptr);
    EXPECT_EQ(screen_row(13), blanks(15) + "*** Disk kan niet aangemaakt worden ***");

    // A name that is there but will not open is reported, not offered for
    // creation over it.
    std::filesystem::create_directory("adir.dsk");
    type_text("0adir.dsk\rx");
    disk_image_dialog();
    EXPECT_EQ(disk_drives[0].image, nullptr);
    EXPECT_EQ(screen_row(11), blanks(15) + "*** Disk kan niet geopend worden ***");
}

}  // namespace
