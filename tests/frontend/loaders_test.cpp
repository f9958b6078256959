// Intel hex and raw image loading into the Atom's memory.
#include <string>

#include "emulator/loaders/loaders.h"
#include "frontend_fixture.h"

namespace {
// Builds one record line in hex text: count, four-digit address, type, data bytes, then the
// checksum that brings the sum of all its bytes to 0 modulo 256. For record(0x0400, 0, "\x11") the
// sum is 01 + 04 + 00 + 00 + 11 = 16 hex, so the checksum is EA and the line reads
// ":0104000011EA".
std::string record(unsigned address, unsigned type, const std::string& data_bytes) {
    unsigned count = static_cast<unsigned>(data_bytes.size());
    unsigned sum = count + (address >> 8) + (address & 0xFF) + type;
    // The widest record, 255 data bytes, takes 9 characters of header, 510 of data, 2 of checksum,
    // a newline and the terminator: 523 in all.
    char text[600];
    int length = snprintf(text, sizeof text, ":%02X%04X%02X", count, address, type);
    // The unsigned type matters: a negative char such as '\xAB' would be widened and printed as
    // FFFFFFAB, and would spoil the sum.
    for (unsigned char byte : data_bytes) {
        length += snprintf(text + length, sizeof text - length, "%02X", byte);
        sum += byte;
    }
    // The outer mask covers a sum whose low byte is already 0, where 0x100 - 0 would print three
    // digits instead of 00.
    snprintf(text + length, sizeof text - length, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return text;
}
const std::string END_RECORD = ":00000001FF\n";

using LoaderTest = FrontendFixture;

// The pair function gives characters that are not hex digits a value too; it is load_intel_hex
// that refuses them, as the "letter.hex" case below shows.
TEST_F(LoaderTest, HexPairValueReadsBothCasesAndKeepsTheOldArithmeticElsewhere) {
    struct Case { const char* pair; uint8_t value; };
    const Case cases[] = {
        {"00", 0x00}, {"9F", 0x9F}, {"A5", 0xA5}, {"0a", 0x0A}, {"fF", 0xFF}, {"c3", 0xC3},
        {"G0", 0x00},   // 'G' - '0' - 7 = 16, times 16 wraps to 0
        {"0:", 0x03},   // ':' - '0' = 10, minus 7
    };
    for (const Case& c : cases) EXPECT_EQ(hex_pair_value(c.pair, 0), c.value) << c.pair;
    EXPECT_EQ(hex_pair_value("x1234", 1), 0x12);
}

TEST_F(LoaderTest, DataRecordsLoadUntilTheEndRecord) {
    std::string data;
    for (int i = 0; i < 16; i++) data += static_cast<char>(0x30 + i);
    // The record behind the end record is well formed, so 0x0200 staying 0 shows that reading
    // stopped at the end record.
    write_file("prog.hex", record(0x0100, 0, data) + END_RECORD + record(0x0200, 0, "\x77"));
    // The "Loaded" message depends on this setting; the good loads below that leave it alone
    // expect a blank screen.
    settings.verbose = 1;
    load_intel_hex("prog.hex");
    for (int i = 0; i < 16; i++) EXPECT_EQ(atom_memory[0x0100 + i], 0x30 + i);
    EXPECT_EQ(atom_memory[0x0200], 0);
    EXPECT_EQ(screen_text(), "Load 'prog.hex' : Loaded (16 bytes)|");
}

TEST_F(LoaderTest, LowerCaseHexLoadsTheSameBytesWithoutChecksumErrors) {
    std::string upper = record(0x2a0b, 0, "\xab\x0a\xfe") + END_RECORD;
    std::string lower = upper;
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    write_file("lower.hex", lower);
    load_intel_hex("lower.hex");
    EXPECT_EQ(atom_memory[0x2A0B], 0xAB);
    EXPECT_EQ(atom_memory[0x2A0C], 0x0A);
    EXPECT_EQ(atom_memory[0x2A0D], 0xFE);
    EXPECT_EQ(screen_text(), "|");
}

TEST_F(LoaderTest, OtherRecordTypesAreSkippedAndChangeNoAddress) {
    // Types 2 and 4 set a segment or upper address in Intel hex. Here neither may move the 0x42
    // away from 0x0300, nor may the type 2 data land at 0x1000. The explicit length 2 is needed
    // because a plain literal would end at its leading zero byte.
    write_file("types.hex", record(0x1000, 2, "\x12\x34") + record(0x0000, 4, std::string("\x00\x01", 2)) +
                                record(0x0300, 0, "\x42") + END_RECORD);
    load_intel_hex("types.hex");
    EXPECT_EQ(atom_memory[0x0300], 0x42);
    EXPECT_EQ(atom_memory[0x1000], 0);
    EXPECT_EQ(screen_text(), "|");
}

// A record with a broken form stores nothing, while one with only a wrong checksum still stores
// its bytes; records before the fault stay loaded in both cases.
TEST_F(LoaderTest, FaultyFilesReportAndKeepWhatLoaded) {
    // error: what load_error says after the file's name; null for a good load.
    struct Case { const char* name; std::string content; const char* screen; const char* error; bool loads = true; };
    std::string first = record(0x0400, 0, "\x11");
    first.pop_back();
    std::string bad_sum = record(0x0400, 0, "\x11\x22");
    // Swaps the last checksum digit for one that is certain to differ: here C7 becomes C0.
    bad_sum[bad_sum.size() - 2] = bad_sum[bad_sum.size() - 2] == '0' ? '1' : '0';
    std::string short_record = record(0x0400, 0, "\x11\x22");
    short_record.erase(short_record.size() - 3, 2);   // the checksum's digits gone
    std::string long_record = record(0x0400, 0, "\x11");
    long_record.insert(long_record.size() - 1, "00");
    std::string letter = record(0x0400, 0, "\x11\x22");
    // Index 10 is the second digit of the first data byte, after the nine header characters and
    // the digit at index 9.
    letter[10] = 'G';
    const Case cases[] = {
        {"blank.hex", record(0x0400, 0, "\x11") + "\n" + END_RECORD,
         "Read out of sync in record : 2|", "record 2: does not begin with ':'"},
        {"trailing.hex", first + std::string(130, ' ') + "\n" + END_RECORD, "|", nullptr},
        {"nocolon.hex", "0000000" + END_RECORD, "Read out of sync in record : 1|",
         "record 1: does not begin with ':'", false},
        {"noend.hex", record(0x0400, 0, "\x11\x22"), "|", nullptr},
        {"crlf.hex", ":0104000011EA\r\n:00000001FF\r\n", "|", nullptr},
        {"ctrlz.hex", first + "\x1A\n" + record(0x0500, 0, "\x33"), "|", nullptr},   // Ctrl-Z ends the file
        {"short.hex", short_record + END_RECORD, "Read out of sync in record : 1|",
         "record 1: shorter than its count says", false},
        {"long.hex", long_record + END_RECORD, "Read out of sync in record : 1|",
         "record 1: longer than its count says", false},
        {"letter.hex", letter + END_RECORD, "Read out of sync in record : 1|",
         "record 1: a character that is not a hexadecimal digit", false},
        {"huge.hex", ":" + std::string(600, '0') + "\n", "Read out of sync in record : 1|",
         "record 1: longer than a record of 255 data bytes", false},
        {"sum.hex", bad_sum + END_RECORD, nullptr, "record 1: checksum error"},
    };
    for (const Case& c : cases) {
        // Clears memory and screen, so a 0x11 or a message from the previous case cannot satisfy
        // this one.
        fresh();
        write_file(c.name, c.content);
        bool good = load_intel_hex(c.name);
        EXPECT_EQ(atom_memory[0x0400], c.loads ? 0x11 : 0x00) << c.name;
        if (c.screen) {
            EXPECT_EQ(screen_text(), c.screen) << c.name;
        }
        EXPECT_EQ(good, c.error == nullptr) << c.name;
        if (c.error) {
            EXPECT_EQ(std::string(load_error), std::string(c.name) + ": " + c.error);
        }
    }
    // These checks read what the last case left behind, so "sum.hex" must stay last in the table.
    // Its null screen entry skips the exact comparison in the loop in favour of the fragments
    // searched for here.
    EXPECT_EQ(atom_memory[0x0401], 0x22);
    EXPECT_NE(screen_text().find(">> Checksum Error"), std::string::npos);
    EXPECT_NE(screen_text().find("in record 1|"), std::string::npos);
}

// plex writes records of up to 255 data bytes (-o40 and up); each loads
// whole, with DOS line ends too.
TEST_F(LoaderTest, RecordsOfEveryLengthLoad) {
    for (int count : {58, 59, 64, 128, 255}) {
        fresh();
        std::string data;
        // Successive values differ by 7 modulo 256, so a lost or shifted byte shows up as a
        // mismatch.
        for (int i = 0; i < count; i++) data += static_cast<char>(i * 7 + count);
        // The one-byte record directly behind the wide one proves that the reader is still in step
        // and that the wide record's end was found correctly.
        std::string text = record(0x3000, 0, data) + record(0x3000 + count, 0, "\xEE") + END_RECORD;
        std::string dos;
        for (char c : text) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
        write_file("wide.hex", count == 255 ? dos : text);
        EXPECT_TRUE(load_intel_hex("wide.hex")) << count << " " << load_error;
        for (int i = 0; i < count; i++) ASSERT_EQ(atom_memory[0x3000 + i], static_cast<uint8_t>(i * 7 + count)) << count;
        EXPECT_EQ(atom_memory[0x3000 + count], 0xEE) << count;
        EXPECT_EQ(screen_text(), "|") << count;
    }
}

TEST_F(LoaderTest, MissingAndUnreadableFilesSayWhichFileAndWhy) {
    // A missing hex file is announced on the screen, whereas a missing binary leaves it blank and
    // is reported through load_error alone.
    EXPECT_FALSE(load_intel_hex("absent.hex"));
    EXPECT_EQ(screen_text(), "*** File not found : 'absent.hex' ***|");
    EXPECT_STREQ(load_error, "absent.hex: No such file or directory");
    EXPECT_TRUE(load_error_missing);
    fresh();
    EXPECT_FALSE(load_binary("absent.bin", 0x2900));
    EXPECT_EQ(screen_text(), "|");
    EXPECT_STREQ(load_error, "absent.bin: No such file or directory");
    // A directory opens on Linux and fails at the first read.
    ASSERT_EQ(system("mkdir folder"), 0);
    EXPECT_FALSE(load_binary("folder", 0x2900));
    EXPECT_STREQ(load_error, "folder: Is a directory");
    // The flag separates an absent file from one that exists but cannot be read.
    EXPECT_FALSE(load_error_missing);
    EXPECT_FALSE(load_intel_hex("folder"));
    EXPECT_STREQ(load_error, "folder: Is a directory");
    if (geteuid() != 0) {   // root reads every file
        write_file("locked.bin", "x");
        ASSERT_EQ(system("chmod 000 locked.bin"), 0);
        EXPECT_FALSE(load_binary("locked.bin", 0x2900));
        EXPECT_STREQ(load_error, "locked.bin: Permission denied");
    }
}

TEST_F(LoaderTest, BinaryImageLoadsAtItsAddressAndWrapsAtTheTop) {
    write_file("small.bin", "\x01\x02\x03");
    settings.verbose = 1;
    load_binary("small.bin", 0x2900);
    EXPECT_EQ(atom_memory[0x2900], 1);
    EXPECT_EQ(atom_memory[0x2902], 3);
    EXPECT_EQ(screen_text(), "Load 'small.bin' : Loaded (3 bytes) at address 2900|");

    fresh();
    std::string big(70000, '\x55');
    // Marks the 4464 bytes past the first 64K, so that memory shows which bytes were written on
    // the second pass.
    for (size_t i = 0x10000; i < big.size(); i++) big[i] = '\x66';
    write_file("big.bin", big);
    load_binary("big.bin", 0xF000);   // 70000 bytes from F000: wraps and goes on from 0000
    EXPECT_EQ(atom_memory[0xEFFF], 0x55);   // byte 65535
    EXPECT_EQ(atom_memory[0xF000], 0x66);   // byte 65536 lands where the first did
    EXPECT_EQ(atom_memory[0xFFFF], 0x66);
    // Byte n lands at (0xF000 + n) modulo 0x10000. The second pass fills F000 to FFFF with 4096
    // bytes and 0000 to 016F with the remaining 368, so 0170 still holds a first-pass byte.
    EXPECT_EQ(atom_memory[0x016F], 0x66);   // the last byte, 69999
    EXPECT_EQ(atom_memory[0x0170], 0x55);
}

TEST_F(LoaderTest, DosNamesFindFilesWithOtherCaseAndBackslashes) {
    ASSERT_EQ(system("mkdir -p Roms"), 0);
    write_file("Roms/Basic.ROM", "\x99");
    // Both the directory and the file name differ in case from those on disk, so each part of the
    // path has to be matched, not just the last.
    load_binary("ROMS\\BASIC.ROM", 0x3000);
    EXPECT_EQ(atom_memory[0x3000], 0x99);
}
}  // namespace
