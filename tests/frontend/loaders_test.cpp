// Intel hex and raw image loading into the Atom's memory.
#include <string>

#include "emulator/frontend/loaders.h"
#include "frontend_fixture.h"

namespace {
// Builds one Intel hex line whose checksum brings the sum of its bytes to 0 modulo 256. For
// address 0400 and the single byte 11 the sum is 01+04+00+00+11 = 16 hex, so the line ends in EA.
// data_bytes may hold at most 255 bytes, as a larger count would print as three digits.
std::string record(unsigned address, unsigned type, const std::string& data_bytes) {
    unsigned count = static_cast<unsigned>(data_bytes.size());
    unsigned sum = count + (address >> 8) + (address & 0xFF) + type;
    char text[600];
    int length = snprintf(text, sizeof text, ":%02X%04X%02X", count, address, type);
    // Unsigned, because a plain char holding AB can be negative; it would then print as FFFFFFAB
    // and spoil the sum.
    for (unsigned char byte : data_bytes) {
        length += snprintf(text + length, sizeof text - length, "%02X", byte);
        sum += byte;
    }
    // The outer mask matters when the low byte of sum is 0: 100 hex would otherwise print as three
    // digits.
    snprintf(text + length, sizeof text - length, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return text;
}
const std::string END_RECORD = ":00000001FF\n";

using LoaderTest = FrontendFixture;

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
    // The record for 0200 stands behind the end record, so its 77 must reach neither memory nor
    // the byte count in the message.
    write_file("prog.hex", record(0x0100, 0, data) + END_RECORD + record(0x0200, 0, "\x77"));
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
    // In Intel hex, types 2 and 4 set an upper address for the records after them. The loader must
    // pass over both: 42 still lands at 0300, and the 12 is not stored at 1000 as data. The second
    // payload needs its explicit length because a leading zero byte would end a plain literal.
    write_file("types.hex", record(0x1000, 2, "\x12\x34") + record(0x0000, 4, std::string("\x00\x01", 2)) +
                                record(0x0300, 0, "\x42") + END_RECORD);
    load_intel_hex("types.hex");
    EXPECT_EQ(atom_memory[0x0300], 0x42);
    EXPECT_EQ(atom_memory[0x1000], 0);
    EXPECT_EQ(screen_text(), "|");
}

TEST_F(LoaderTest, FaultyFilesReportAndKeepWhatLoaded) {
    struct Case { const char* name; std::string content; const char* screen; bool loads = true; };
    std::string first = record(0x0400, 0, "\x11");
    first.pop_back();
    std::string bad_sum = record(0x0400, 0, "\x11\x22");
    // Swaps the last checksum digit for one that is sure to differ: here C7 becomes C0.
    bad_sum[bad_sum.size() - 2] = bad_sum[bad_sum.size() - 2] == '0' ? '1' : '0';
    // A record of 58 bytes fills a line of 127 characters before its line
    // end, the most one read takes in whole.
    std::string fits = record(0x0400, 0, "\x11" + std::string(57, '\x01'));
    std::string one_over = fits;
    // The space goes in before the newline and makes 128 characters. The record itself still
    // loads, but the rest of the line is then taken for record 2, which has no colon.
    one_over.insert(one_over.size() - 1, " ");
    const Case cases[] = {
        {"fits.hex", fits + END_RECORD, "|"},
        {"one_over.hex", one_over + END_RECORD, "Read out of sync in record : 2|"},
        {"blank.hex", record(0x0400, 0, "\x11") + "\n" + END_RECORD,
         "Read out of sync in record : 2|"},
        {"long.hex", first + std::string(130, ' ') + "\n" + END_RECORD,
         "Read out of sync in record : 2|"},
        {"nocolon.hex", "0000000" + END_RECORD, "Read out of sync in record : 1|", false},
        {"noend.hex", record(0x0400, 0, "\x11\x22"), "|"},
        {"crlf.hex", ":0104000011EA\r\n:00000001FF\r\n", "|"},
        {"ctrlz.hex", first + "\x1A\n" + record(0x0500, 0, "\x33"), "|"},   // Ctrl-Z ends the file
        {"sum.hex", bad_sum + END_RECORD, nullptr},
    };
    for (const Case& c : cases) {
        // Clears the 11 that the case before left at 0400; without this nocolon.hex, which must
        // load nothing, would fail.
        fresh();
        write_file(c.name, c.content);
        load_intel_hex(c.name);
        EXPECT_EQ(atom_memory[0x0400], c.loads ? 0x11 : 0x00) << c.name;
        if (c.screen) {
            EXPECT_EQ(screen_text(), c.screen) << c.name;
        }
    }
    // These checks read what the last case left behind, so sum.hex must stay last. Its bytes are
    // kept although the checksum is wrong.
    EXPECT_EQ(atom_memory[0x0401], 0x22);
    EXPECT_NE(screen_text().find(">> Checksum Error"), std::string::npos);
    EXPECT_NE(screen_text().find("in record 1|"), std::string::npos);
}

TEST_F(LoaderTest, MissingFilesSayWhichFile) {
    load_intel_hex("absent.hex");
    EXPECT_EQ(screen_text(), "*** File not found : 'absent.hex' ***|");
    fresh();
    load_binary("absent.bin", 0x2900);
    EXPECT_EQ(screen_text(), "|");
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
    // Marks the 4464 bytes that go round a second time: 1000 hex of them land at F000 to FFFF, the
    // other 170 hex at 0000 to 016F.
    for (size_t i = 0x10000; i < big.size(); i++) big[i] = '\x66';
    write_file("big.bin", big);
    load_binary("big.bin", 0xF000);   // 70000 bytes from F000: wraps and goes on from 0000
    EXPECT_EQ(atom_memory[0xEFFF], 0x55);   // byte 65535
    EXPECT_EQ(atom_memory[0xF000], 0x66);   // byte 65536 lands where the first did
    EXPECT_EQ(atom_memory[0xFFFF], 0x66);
    EXPECT_EQ(atom_memory[0x016F], 0x66);   // the last byte, 69999
    EXPECT_EQ(atom_memory[0x0170], 0x55);
}

TEST_F(LoaderTest, DosNamesFindFilesWithOtherCaseAndBackslashes) {
    ASSERT_EQ(system("mkdir -p Roms"), 0);
    write_file("Roms/Basic.ROM", "\x99");
    // Directory and file name both differ in case from those on disk. A binary that is not found
    // gives no message here, so the byte in memory is the proof.
    load_binary("ROMS\\BASIC.ROM", 0x3000);
    EXPECT_EQ(atom_memory[0x3000], 0x99);
}
}  // namespace
