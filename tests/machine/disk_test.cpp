// The 8271 on real image files: transfers, reads past the end, writes that
// grow the file, format, seek, drive status and drive selection.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "machine_fixture.h"

namespace {

struct DiskTest : MachineTest {
    std::filesystem::path dir;

    void SetUp() override {
        MachineTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("vandor_disk_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        MachineTest::TearDown();
        std::filesystem::remove_all(dir);
    }

    std::string path(const char* name) { return (dir / name).string(); }

    // An image whose byte n is n mod 251, so every offset is recognisable.
    FILE* make_image(const char* name, long size, const char* mode = "r+b") {
        FILE* file = fopen(path(name).c_str(), "wb");
        for (long i = 0; i < size; i++) fputc(int(i % 251), file);
        fclose(file);
        return fopen(path(name).c_str(), mode);
    }

    std::vector<uint8_t> file_bytes(const char* name) {
        std::vector<uint8_t> bytes;
        FILE* file = fopen(path(name).c_str(), "rb");
        for (int c; file && (c = fgetc(file)) != EOF;) bytes.push_back(uint8_t(c));
        if (file) fclose(file);
        return bytes;
    }
};

void command(uint8_t value, std::vector<uint8_t> parameters) {
    write_byte(0x0A00, value);
    for (uint8_t p : parameters) write_byte(0x0A01, p);
}

TEST_F(DiskTest, ReadSectors) {
    disk_bind_image(0, make_image("a.dsk", 102400));
    command(0x53, {0x02, 0x03, 0x21});   // drive 0, track 2, sector 3, one sector
    EXPECT_TRUE(irq_lines & IRQ_DISK);
    EXPECT_EQ(read_byte(0x0A00), 0x84);
    for (int i = 0; i < 255; i++) ASSERT_EQ(read_byte(0x0A04), (5888 + i) % 251) << i;
    EXPECT_EQ(read_byte(0x0A00), 0x84);
    EXPECT_EQ(read_byte(0x0A04), (5888 + 255) % 251);
    // The last byte ends the data request; the interrupt stays until the result is read.
    EXPECT_TRUE(irq_lines & IRQ_DISK);
    EXPECT_EQ(read_byte(0x0A00), 0x00);
    EXPECT_EQ(read_byte(0x0A01), 0x00);
    EXPECT_FALSE(irq_lines & IRQ_DISK);
}

TEST_F(DiskTest, ReadPastTheEndGivesFF) {
    disk_bind_image(0, make_image("short.dsk", 6000));
    command(0x53, {0x02, 0x03, 0x01});
    for (int i = 0; i < 256; i++) ASSERT_EQ(read_byte(0x0A04), 5888 + i < 6000 ? (5888 + i) % 251 : 0xFF) << i;
    command(0x53, {0x09, 0x00, 0x01});   // wholly beyond the file
    EXPECT_EQ(read_byte(0x0A04), 0xFF);
    EXPECT_EQ(read_byte(0x0A01), 0x00);
    EXPECT_EQ(file_bytes("short.dsk").size(), 6000u);
}

TEST_F(DiskTest, WriteExtendsTheFileAndReachesIt) {
    disk_bind_image(0, make_image("w.dsk", 2560));
    command(0x4B, {0x03, 0x01, 0x01});   // track 3 sector 1: offset 7936
    for (int i = 0; i < 256; i++) write_byte(0x0A04, uint8_t(255 - i));
    EXPECT_EQ(read_byte(0x0A01), 0x00);
    EXPECT_FALSE(irq_lines & IRQ_DISK);
    std::vector<uint8_t> bytes = file_bytes("w.dsk");   // the image is still bound
    ASSERT_EQ(bytes.size(), 7936u + 256u);
    EXPECT_EQ(bytes[2559], 2559 % 251);
    EXPECT_EQ(bytes[7935], 0);   // the gap reads as zeros
    for (int i = 0; i < 256; i++) ASSERT_EQ(bytes[7936 + i], 255 - i) << i;

    command(0x53, {0x03, 0x01, 0x01});   // read back through the same stream
    for (int i = 0; i < 256; i++) ASSERT_EQ(read_byte(0x0A04), 255 - i) << i;
    EXPECT_EQ(read_byte(0x0A01), 0x00);
}

TEST_F(DiskTest, WriteThenReadWithinOneCommand) {
    disk_bind_image(0, make_image("mix.dsk", 102400));
    command(0x4B, {0x00, 0x00, 0x01});
    write_byte(0x0A04, 0xAA);
    EXPECT_EQ(read_byte(0x0A04), 1 % 251);   // the next byte of the image
    write_byte(0x0A04, 0xBB);
    read_byte(0x0A01);
    std::vector<uint8_t> bytes = file_bytes("mix.dsk");
    EXPECT_EQ(bytes[0], 0xAA);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[2], 0xBB);
}

TEST_F(DiskTest, FailedWriteIsAWriteFault) {
    disk_bind_image(0, make_image("ro.dsk", 102400, "rb"));
    command(0x4B, {0x00, 0x00, 0x01});
    for (int i = 0; i < 256; i++) write_byte(0x0A04, 0x11);
    EXPECT_EQ(read_byte(0x0A01), 0x16);
    EXPECT_EQ(file_bytes("ro.dsk")[0], 0);
    command(0x53, {0x00, 0x00, 0x01});   // a new command starts clean
    EXPECT_EQ(read_byte(0x0A04), 0);
    EXPECT_EQ(read_byte(0x0A01), 0x00);
}

// Bound read-only, the image is a write-protected disk: writes and
// formats give result 12 and leave the file, reads go on, and the drive
// status shows the write-protect bit.
TEST_F(DiskTest, ReadOnlyImageIsWriteProtected) {
    disk_bind_image(0, make_image("ro.dsk", 102400, "rb"), true);
    std::vector<uint8_t> before = file_bytes("ro.dsk");
    command(0x4B, {0x00, 0x00, 0x01});
    for (int i = 0; i < 256; i++) write_byte(0x0A04, 0x11);
    EXPECT_EQ(read_byte(0x0A01), 0x12);
    command(0x63, {0x01, 0x00, 0x0A, 0x00, 0x00});
    EXPECT_EQ(read_byte(0x0A01), 0x12);
    EXPECT_EQ(file_bytes("ro.dsk"), before);
    command(0x53, {0x00, 0x01, 0x01});
    EXPECT_EQ(read_byte(0x0A04), 256 % 251);
    for (int i = 1; i < 256; i++) read_byte(0x0A04);
    EXPECT_EQ(read_byte(0x0A01), 0x00);
    command(0x69, {0x00});
    command(0x6C, {});
    EXPECT_EQ(read_byte(0x0A01), 0x4E);
    // Bound again for writing, the same drive writes.
    disk_bind_image(0, make_image("rw.dsk", 102400));
    command(0x6C, {});
    EXPECT_EQ(read_byte(0x0A01), 0x46);
}

TEST_F(DiskTest, NoImageBound) {
    disk_bind_image(0, make_image("a.dsk", 102400));
    command(0x93, {0x00, 0x00, 0x01});   // drive 1, empty
    EXPECT_TRUE(irq_lines & IRQ_DISK);
    EXPECT_EQ(read_byte(0x0A04), 0x00);
    EXPECT_EQ(read_byte(0x0A00), 0x84 & 0x7B);
    write_byte(0x0A04, 0x55);
    EXPECT_EQ(read_byte(0x0A01), 0x10);
    EXPECT_FALSE(irq_lines & IRQ_DISK);
    command(0x23, {0x01, 0x00, 0x0A, 0x00, 0x00});   // format on the empty drive
    EXPECT_EQ(read_byte(0x0A01), 0x10);
    EXPECT_EQ(file_bytes("a.dsk")[2560], 2560 % 251);
}

TEST_F(DiskTest, DriveStatusAfterSeek) {
    struct Case { uint8_t track; uint8_t result; };
    for (Case c : {Case{0, 0x46}, Case{5, 0x44}, Case{0, 0x46}}) {
        command(0x69, {c.track});
        command(0x6C, {});
        EXPECT_EQ(read_byte(0x0A01), c.result) << int(c.track);
        EXPECT_EQ(read_byte(0x0A01), c.result) << "reading it again changes nothing";
    }
}

TEST_F(DiskTest, FormatTrack) {
    disk_bind_image(0, make_image("f.dsk", 102400));
    command(0x63, {0x01, 0x00, 0x0A, 0x00});
    EXPECT_EQ(file_bytes("f.dsk")[2560], 2560 % 251);   // nothing before the fifth parameter
    write_byte(0x0A01, 0x00);
    EXPECT_FALSE(irq_lines & IRQ_DISK);
    EXPECT_EQ(read_byte(0x0A00), 0x04);
    std::vector<uint8_t> bytes = file_bytes("f.dsk");
    EXPECT_EQ(bytes[2559], 2559 % 251);
    for (int i = 2560; i < 5120; i++) ASSERT_EQ(bytes[i], 0xE5) << i;
    EXPECT_EQ(bytes[5120], 5120 % 251);
}

TEST_F(DiskTest, SpecialRegisterSelectsADrive) {
    disk_bind_image(0, make_image("zero.dsk", 102400));
    disk_bind_image(1, make_image("one.dsk", 300));
    command(0x7A, {0x23, 0x80});   // write special register, drive 1
    command(0x13, {0x00, 0x01, 0x01});   // no drive bits: drive 1 stays selected
    EXPECT_EQ(read_byte(0x0A04), 256 % 251);
    command(0x3A, {0x23, 0x40});
    command(0x13, {0x00, 0x01, 0x01});
    EXPECT_EQ(read_byte(0x0A04), 256 % 251);
    for (int i = 1; i < 44; i++) read_byte(0x0A04);
    EXPECT_EQ(read_byte(0x0A04), 300 % 251);   // drive 0's image is longer than drive 1's
}

TEST_F(DiskTest, ResetDuringATransfer) {
    disk_bind_image(0, make_image("a.dsk", 102400));
    command(0x53, {0x00, 0x00, 0x01});
    write_byte(0x0A02, 0x01);
    EXPECT_TRUE(irq_lines & IRQ_DISK);
    EXPECT_EQ(read_byte(0x0A00), 0x00);
    EXPECT_EQ(read_byte(0x0A01), 0x00);
    EXPECT_FALSE(irq_lines & IRQ_DISK);
}

TEST_F(DiskTest, SeveralSectorsAndTheSizeCode) {
    disk_bind_image(0, make_image("a.dsk", 102400));
    command(0x53, {0x00, 0x09, 0xE2});   // size bits ignored: two sectors of 256
    int transferred = 0;
    while (read_byte(0x0A00) == 0x84 && transferred < 1000) {
        ASSERT_EQ(read_byte(0x0A04), (2304 + transferred) % 251);
        transferred++;
    }
    EXPECT_EQ(transferred, 512);
}

// The Atom's DOS writes a byte on every interrupt that shows a data request:
// a request one byte too long wrote over the first byte of the next sector.
TEST_F(DiskTest, AWriteEndsAtItsLastSector) {
    disk_bind_image(0, make_image("a.dsk", 102400));
    command(0x4B, {0x00, 0x00, 0x22});   // two sectors from sector 0
    int written = 0;
    while ((read_byte(0x0A00) & 0x04) && written < 1000) {
        write_byte(0x0A04, 0xAA);
        written++;
    }
    EXPECT_EQ(read_byte(0x0A01), 0x00);
    EXPECT_EQ(written, 512);
    std::vector<uint8_t> bytes = file_bytes("a.dsk");
    EXPECT_EQ(bytes[511], 0xAA);
    EXPECT_EQ(bytes[512], 512 % 251);
}

}  // namespace
