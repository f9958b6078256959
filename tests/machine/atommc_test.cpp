// The AtoMMC2 interface at its registers, over a scratch folder: the PIC
// board's latch and buffer, the commands' results, and that no path from
// the Atom reaches anything outside the folder (.., links, absolute names).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "emulator/machine/atommc.h"

namespace fs = std::filesystem;

namespace {
struct AtommcTest : ::testing::Test {
    fs::path top, card;

    void SetUp() override {
        top = fs::temp_directory_path() /
              ("vandor_atommc_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(top);
        card = top / "card";
        fs::create_directories(card / "SUB");
        put(top / "secret.txt", "SECRET");
        put(card / "CODE.ATM", "code");
        put(card / "SUB" / "in.txt", "inner");
        put(card / "long_file_name.txt", "x");
        fs::create_symlink(top / "secret.txt", card / "LINK");
        fs::create_directories(top / "outside");
        put(top / "outside" / "X", "outside");
        fs::create_directory_symlink(top / "outside", card / "OUT");
        atommc = {};
        atommc.config = 0xDF;   // no start-up interrupt
        ASSERT_TRUE(atommc_set_folder(card.c_str()));
    }
    void TearDown() override {
        atommc_close();
        atommc.present = false;
        fs::remove_all(top);
    }
    static void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string get(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // INIT_WRITE, the bytes (a name gets its 00), then the command; the status.
    static uint8_t send(uint8_t code, const std::string& bytes = "", bool name = true) {
        atommc_write(0, 0x21);
        for (char c : bytes) atommc_write(3, static_cast<uint8_t>(c));
        if (name) atommc_write(3, 0);
        atommc_write(0, code);
        return atommc_read(0);
    }
    static std::vector<uint8_t> receive(int count) {
        atommc_write(0, 0x20);
        std::vector<uint8_t> bytes;
        for (int i = 0; i < count; i++) bytes.push_back(atommc_read(2));
        return bytes;
    }
    static uint8_t plain(uint8_t code) {
        atommc_write(0, code);
        return atommc_read(0);
    }
    static uint8_t with_latch(uint8_t code, uint8_t latch) {
        atommc_write(1, latch);
        return plain(code);
    }
    // The names a walk of `path` lists.
    static std::vector<std::string> listing(const std::string& path) {
        std::vector<std::string> names;
        if (send(0x00, path) != 0x3F) return {"(" + std::to_string(atommc_read(0)) + ")"};
        while (plain(0x01) == 0x3F) {
            std::vector<uint8_t> entry = receive(20);
            names.emplace_back(reinterpret_cast<const char*>(entry.data()));
        }
        return names;
    }
};

TEST_F(AtommcTest, TheLatchTheBufferAndTheQueries) {
    EXPECT_EQ(atommc_read(0), 0xFF);   // at start
    EXPECT_EQ(plain(0xFE), 0x55);
    EXPECT_EQ(plain(0xFE), 0xAA);
    EXPECT_EQ(plain(0xFE), 0x55);
    EXPECT_EQ(plain(0x80), 0x0C);
    EXPECT_EQ(plain(0xE0), 0x2D);
    EXPECT_EQ(plain(0xF0), 0xDF);
    EXPECT_EQ(with_latch(0xF1, 0xBF), 0x3F);
    EXPECT_EQ(plain(0xF0), 0xBF);
    EXPECT_EQ(with_latch(0xA3, 0x5A), 0x3F);
    EXPECT_EQ(plain(0xA2), 0x5A);
    EXPECT_EQ(plain(0x03), 0x80);   // not implemented: stays busy
    EXPECT_EQ(plain(0x99), 0x80);
    // B401 echoes into the latch; after INIT_READ every read streams, B400 too.
    atommc_write(1, 0x42);
    EXPECT_EQ(atommc_read(4), 0x42);
    send(0x21, "ABC", false);
    atommc_write(0, 0x20);
    EXPECT_EQ(atommc_read(2), 'A');
    EXPECT_EQ(atommc_read(0), 'B');
    EXPECT_EQ(atommc_read(2), 'C');
    // A reset: root, files closed, heartbeat from 55; config kept.
    ASSERT_EQ(send(0x02, "SUB"), 0x40);
    atommc_reset();
    EXPECT_EQ(atommc_read(0), 0xFF);
    EXPECT_EQ(plain(0xFE), 0x55);
    EXPECT_EQ(plain(0xF0), 0xBF);
    EXPECT_EQ(listing("").front(), "CODE.ATM");   // the root: no "." entry
}

TEST_F(AtommcTest, PathsNeverLeaveTheFolder) {
    struct Case { std::string path; uint8_t open_read; };
    const Case cases[] = {
        {"CODE.ATM", 0x40}, {"code.atm", 0x40}, {"/CODE.ATM", 0x40}, {"0:CODE.ATM", 0x40},
        {"SUB/IN.TXT", 0x40}, {"SUB\\in.txt", 0x40}, {"SUB/../CODE.ATM", 0x40}, {"SUB/./IN.TXT", 0x40},
        {"CODE.ATM extra", 0x40},   // the path ends at a space
        {"../secret.txt", 0x45}, {"..", 0x44}, {"/../secret.txt", 0x45}, {"SUB/../../secret.txt", 0x45},
        {"\\..\\secret.txt", 0x45}, {"0:../secret.txt", 0x45}, {"1:CODE.ATM", 0x4B},
        {"LINK", 0x44}, {"OUT/X", 0x45}, {"/ETC/PASSWD", 0x45},
        {top.string(), 0x45}, {(top / "secret.txt").string(), 0x45}, {"/tmp", 0x44},
        {"SUB", 0x44}, {"", 0x44}, {"A.B.C", 0x46}, {"TOOLONGNAME.ATM", 0x46}, {"...", 0x46},
        {".X", 0x46}, {"SUB//IN.TXT", 0x46}, {"SUB/", 0x46}, {"A*B", 0x46}, {"A:B", 0x46}, {"CON", 0x46}, {"LPT1.TXT", 0x46},
        {"\xC1\xC2", 0x46}, {"LONG_FILE_NAME.TXT", 0x46}, {"NOFILE", 0x44}, {"NODIR/X", 0x45},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(send(0x11, c.path), c.open_read) << c.path;
        if (c.open_read == 0x40) {
            EXPECT_EQ(plain(0x10), 0x40) << c.path;
        }
    }
    // Nothing is made, moved or removed outside, whatever the command.
    EXPECT_EQ(send(0x13, "../EVIL"), 0x45);
    EXPECT_EQ(send(0x17, "../EVIL"), 0x45);
    EXPECT_EQ(send(0x04, "../EVIL"), 0x45);
    EXPECT_EQ(send(0x14, "../secret.txt"), 0x45);
    EXPECT_EQ(send(0x14, "LINK"), 0x44);
    EXPECT_EQ(send(0x05, "OUT"), 0x44);
    EXPECT_EQ(send(0x08, std::string("CODE.ATM") + '\0' + "../MOVED"), 0x45);
    EXPECT_EQ(send(0x08, std::string("LINK") + '\0' + "MOVED"), 0x44);
    EXPECT_EQ(send(0x13, "LINK"), 0x47);   // not created: the host has that name
    EXPECT_EQ(send(0x17, "link"), 0x47);
    EXPECT_EQ(send(0x04, "LINK"), 0x47);
    EXPECT_FALSE(fs::exists(top / "EVIL"));
    EXPECT_FALSE(fs::exists(top / "MOVED"));
    EXPECT_EQ(get(top / "secret.txt"), "SECRET");
    EXPECT_EQ(get(top / "outside" / "X"), "outside");
    EXPECT_TRUE(fs::is_symlink(card / "LINK"));
    // The current directory cannot climb out either.
    EXPECT_EQ(send(0x02, ".."), 0x45);
    EXPECT_EQ(send(0x02, "OUT"), 0x45);
    EXPECT_EQ(send(0x02, "SUB"), 0x40);
    EXPECT_EQ(send(0x02, "../.."), 0x45);
    EXPECT_EQ(send(0x11, "IN.TXT"), 0x40);
    // A directory swapped for a link to outside after the CWD is not followed.
    fs::rename(card / "SUB", top / "SUB.old");
    fs::create_directory_symlink(top / "outside", card / "SUB");
    EXPECT_EQ(send(0x11, "X"), 0x45);
    EXPECT_EQ(listing("").front(), "(69)");   // 45: the directory is gone
    EXPECT_EQ(send(0x02, ".."), 0x40);   // back to the root, which is always there
    EXPECT_EQ(send(0x02, "SUB"), 0x45);
    // Only valid 8.3 names of plain files and directories are listed.
    EXPECT_EQ(listing(""), (std::vector<std::string>{"CODE.ATM"}));
}

TEST_F(AtommcTest, FilesDirectoriesAndRandomAccess) {
    EXPECT_EQ(listing(""), (std::vector<std::string>{"CODE.ATM", "<SUB>"}));
    EXPECT_EQ(listing("SUB"), (std::vector<std::string>{"<.>", "<..>", "IN.TXT"}));
    EXPECT_EQ(listing("*.ATM"), (std::vector<std::string>{"CODE.ATM"}));
    EXPECT_EQ(listing("*.atm"), std::vector<std::string>{});   // matching is case-sensitive
    EXPECT_EQ(listing("SUB/I?.*"), (std::vector<std::string>{"IN.TXT"}));
    EXPECT_EQ(listing("NOPE"), (std::vector<std::string>{"(69)"}));
    EXPECT_EQ(plain(0x01), 0x49);   // a failed open leaves no walk
    // A new file appears under its name at CLOSE, not before.
    ASSERT_EQ(send(0x13, "new"), 0x40);
    send(0x21, "HELLO", false);
    EXPECT_EQ(with_latch(0x23, 5), 0x40);
    EXPECT_FALSE(fs::exists(card / "NEW"));
    EXPECT_EQ(plain(0x10), 0x40);
    EXPECT_EQ(get(card / "NEW"), "HELLO");
    for (const auto& entry : fs::directory_iterator(card)) EXPECT_NE(entry.path().filename().string()[0], '.');
    EXPECT_EQ(send(0x13, "NEW"), 0x48);
    EXPECT_EQ(send(0x14, "NEW"), 0x40);
    EXPECT_FALSE(fs::exists(card / "NEW"));
    // Reading: the header's 22 bytes of a short file, then end of file.
    ASSERT_EQ(send(0x11, "CODE.ATM"), 0x40);
    EXPECT_EQ(with_latch(0x22, 0), 0x40);
    EXPECT_EQ(receive(4), (std::vector<uint8_t>{'c', 'o', 'd', 'e'}));
    EXPECT_EQ(plain(0x10), 0x40);
    EXPECT_EQ(plain(0x10), 0x49);
    // Directories.
    EXPECT_EQ(send(0x04, "DIR"), 0x40);
    EXPECT_TRUE(fs::is_directory(card / "DIR"));
    EXPECT_EQ(send(0x04, "DIR"), 0x48);
    EXPECT_EQ(send(0x08, std::string("CODE.ATM") + '\0' + "DIR/C2"), 0x40);
    EXPECT_EQ(get(card / "DIR" / "C2"), "code");
    EXPECT_EQ(send(0x08, std::string("DIR") + '\0' + "DIR/INNER"), 0x47);   // not into itself
    EXPECT_EQ(send(0x05, "DIR"), 0x47);                                       // not empty
    EXPECT_EQ(send(0x14, "DIR/C2"), 0x40);
    EXPECT_EQ(send(0x05, "DIR"), 0x40);
    EXPECT_FALSE(fs::exists(card / "DIR"));
    // Random access: handles 61-63, then too many.
    ASSERT_EQ(send(0x37, "RAF"), 0x61);
    send(0x21, "AB", false);
    EXPECT_EQ(with_latch(0x27, 2), 0x40);
    EXPECT_EQ(plain(0x35), 0x3F);
    EXPECT_EQ(receive(12)[8], 2);   // the pointer
    EXPECT_EQ(send(0x31, "RAF"), 0x62);
    EXPECT_EQ(send(0x31, "SUB/IN.TXT"), 0x63);
    EXPECT_EQ(send(0x31, "RAF"), 0x52);
    EXPECT_EQ(plain(0x30), 0x40);
    EXPECT_EQ(with_latch(0x2A, 3), 0x60);   // slot 2: two bytes, then the end
    EXPECT_EQ(receive(2), (std::vector<uint8_t>{'A', 'B'}));
    send(0x21, std::string("\x01\0\0\0", 4), false);
    EXPECT_EQ(plain(0x56), 0x40);           // seek slot 2 to 1
    EXPECT_EQ(with_latch(0x2A, 1), 0x40);
    EXPECT_EQ(receive(1), (std::vector<uint8_t>{'B'}));
    EXPECT_EQ(with_latch(0x2B, 1), 0x47);   // read-only slot
    for (uint8_t close : {0x50, 0x70}) EXPECT_EQ(plain(close), 0x40);
    EXPECT_EQ(get(card / "RAF"), "AB");
}

TEST_F(AtommcTest, DiskImagesOnFourDrives) {
    std::string image(2560, '\0');
    for (int i = 0; i < 256; i++) image[256 + i] = static_cast<char>(i);
    put(card / "DISK.DSK", image);
    put(card / "LOCKED.DSK", image);
    fs::permissions(card / "LOCKED.DSK", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(send(0x12, std::string("\x01") + "DISK.DSK"), 0x20);   // its attribute
    EXPECT_EQ(send(0x12, std::string("\x02") + "DISK.DSK"), 0x4A);   // already on drive 1
    EXPECT_EQ(send(0x12, std::string("\x02") + "../X.DSK"), 0x45);
    EXPECT_EQ(send(0x12, std::string("\x03") + "LOCKED.DSK"), 0x21);
    EXPECT_EQ(with_latch(0x41, 1), 0x20);
    EXPECT_EQ(with_latch(0x41, 2), 0xFF);
    send(0x21, std::string("\x01\x01\0\0\0", 5), false);
    EXPECT_EQ(plain(0x40), 0x80);
    EXPECT_EQ(plain(0x43), 0x3F);
    EXPECT_EQ(receive(3), (std::vector<uint8_t>{0, 1, 2}));
    send(0x21, std::string(256, 'W'), false);
    EXPECT_EQ(plain(0x44), 0x3F);
    EXPECT_EQ(get(card / "DISK.DSK").substr(256, 256), std::string(256, 'W'));
    send(0x21, std::string("\x03\0\0\0\0", 5), false);
    EXPECT_EQ(plain(0x40), 0x80);
    EXPECT_EQ(plain(0x44), 0x4A);
    EXPECT_EQ(plain(0x42), 0x3F);
    std::vector<uint8_t> names = receive(24);
    EXPECT_EQ(std::string(names.begin(), names.begin() + 11), std::string("\0DISK.DSK\0\0", 11));
    std::string boot = get(card / "BOOTDRV.CFG");
    ASSERT_EQ(boot.size(), 56u);
    EXPECT_EQ(boot.substr(14, 9), std::string("DISK.DSK\0", 9));
    EXPECT_EQ(static_cast<uint8_t>(boot[13]), 0xFF);
    EXPECT_EQ(with_latch(0x47, 1), 0x3F);
    EXPECT_EQ(with_latch(0x41, 1), 0xFF);
    EXPECT_EQ(plain(0x46), 0x3F);   // reloads drive 3 from the file
    EXPECT_EQ(with_latch(0x41, 3), 0x21);
}
}  // namespace
