// The shipped processor tables, checked by running plex on a catalogue of every
// instruction form and comparing the object bytes with fixtures taken from
// independent assemblers or the makers' opcode maps (see each .expected file).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string plex_path = std::string(BIN_DIR) + "/plex";
const std::string tables_dir = std::string(SOURCE_DIR) + "/tables";

struct PlexRun {
    int status = -1;
    std::string output;
};

// A fresh directory per test, so ctest may run the cases in parallel.
fs::path work_dir()
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    fs::path dir = fs::temp_directory_path() / ("plex_tables_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

PlexRun run_plex(const fs::path& dir, const std::string& args)
{
    std::string cmd = "cd '" + dir.string() + "' && PLEXTABS='" + tables_dir + "' '" + plex_path + "' " + args
                      + " 2>&1";
    PlexRun run;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return run;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        run.output.append(buf, n);
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fixture lines hold hexadecimal bytes; '#' starts a comment line or a trailing
// comment and '|' separates the bytes from the source text they belong to.
std::vector<unsigned char> read_expected(const fs::path& path)
{
    std::vector<unsigned char> bytes;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find_first_of("#|"));
        std::istringstream words(line);
        std::string word;
        while (words >> word)
            bytes.push_back(static_cast<unsigned char>(std::stoul(word, nullptr, 16)));
    }
    return bytes;
}

std::string hex(const std::string& bytes)
{
    std::string text;
    char buf[4];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        text += buf;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

bool have_plex()
{
    return fs::exists(plex_path);
}

struct Catalogue {
    const char* cpu;      // catalogue and fixture name
    const char* options;  // table option and any other flags
    unsigned unit;        // address unit, for the report of a mismatch
};

const Catalogue catalogues[] = {
    {"i8048", "-48", 1},  {"i8051", "-51", 1},    {"i8085", "-85", 1},       {"z80", "-80", 1},
    {"m6800", "-68", 1},  {"m6805", "-05 -x3", 1}, {"tms7000", "-70", 1},   {"tms32010", "-32", 2},
};

void PrintTo(const Catalogue& c, std::ostream* os)
{
    *os << c.cpu;
}

class CatalogueTest : public testing::TestWithParam<Catalogue> {};

TEST_P(CatalogueTest, AssemblesToTheReferenceBytes)
{
    if (!have_plex())
        GTEST_SKIP() << "plex is not built yet";
    const Catalogue& c = GetParam();
    fs::path dir = work_dir();
    fs::path source = fs::path(TESTS_DIR) / (std::string(c.cpu) + ".asm");
    // -a: valid code must pass every strict check as well.
    PlexRun run = run_plex(dir, std::string(c.options) + " -a -b '" + source.string() + "' out.bin out.lst");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Number of errors = 0"), std::string::npos) << run.output;

    std::string got = read_file(dir / "out.bin");
    std::vector<unsigned char> want = read_expected(fs::path(TESTS_DIR) / (std::string(c.cpu) + ".expected"));
    ASSERT_FALSE(want.empty());
    size_t i = 0;
    while (i < got.size() && i < want.size() && static_cast<unsigned char>(got[i]) == want[i])
        i++;
    if (i < got.size() || i < want.size()) {
        std::string want_text(want.begin() + i, want.begin() + std::min(want.size(), i + 6));
        ADD_FAILURE() << c.cpu << ": first difference at byte " << i << " of " << want.size()
                      << " (address +" << std::hex << i / c.unit << std::dec << "): got "
                      << hex(got.substr(i, 6)) << ", expected " << hex(want_text) << "; got " << got.size()
                      << " bytes in all";
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, CatalogueTest, testing::ValuesIn(catalogues),
                         [](const testing::TestParamInfo<Catalogue>& info) { return std::string(info.param.cpu); });

// Every table must load: a title line and rows within the table limit.
TEST(TableFiles, LoadWithTheirTitles)
{
    if (!have_plex())
        GTEST_SKIP() << "plex is not built yet";
    const std::pair<const char*, const char*> titles[] = {
        {"48", "PLEX 8048 Assembler."}, {"51", "PLEX 8051 Assembler."},     {"85", "PLEX 8085 Assembler."},
        {"80", "PLEX Z80 Assembler."},  {"68", "PLEX 6800 Assembler."},     {"05", "PLEX 6805 Assembler."},
        {"70", "PLEX TMS7000 Assembler."}, {"32", "PLEX TMS32010 Assembler."},
    };
    fs::path dir = work_dir();
    std::ofstream(dir / "empty.asm") << " .END\n";
    for (const auto& [table, title] : titles) {
        PlexRun run = run_plex(dir, std::string("-") + table + " empty.asm");
        EXPECT_EQ(run.status, 0) << table << ": " << run.output;
        EXPECT_NE(run.output.find(title), std::string::npos) << table << ": " << run.output;
    }
}

struct Case {
    const char* name;
    const char* options;
    const char* source;   // the statements before .END
    const char* message;  // expected error text, or "" for a clean run
    const char* bytes;    // the object bytes in hexadecimal
};

// Range errors of the relative and field operations, and the byte order and
// address unit of the MS-first and word-addressed tables.
const Case cases[] = {
    // A range error of a relative operation zeroes the whole argument.
    // R1: the farthest reaches either way, then one byte beyond (V becomes 0).
    {"z80_jr_reach", "-80", " .ORG #1000\n JR #1081\n JR #0F84\n", "", "18 7F 18 80"},
    {"z80_jr_beyond", "-80", " .ORG #1000\n JR #1082\n", "Range of relative branch exceeded.", "18 00"},
    {"m6800_bra_beyond", "-68", " .ORG #1000\n BRA #0F81\n", "Range of relative branch exceeded.", "20 00"},
    // CR: the second argument is the branch target.
    {"i8051_cjne_beyond", "-51", " .ORG #1000\n CJNE A,##12,#1083\n", "Range of relative branch exceeded.",
     "B4 00 00"},
    {"i8051_djnz_direct", "-51", " .ORG #1000\n DJNZ #30,#0F83\n", "", "D5 30 80"},
    // 3R: the third argument, with its own lower-case message.
    {"tms7000_btjo_beyond", "-70", " .ORG #1000\n BTJO R1,R2,#1084\n", "range of relative branch exceeded.",
     "46 00 00 00"},
    // MB: BRSET counts from the end of its three bytes.
    {"m6805_brset_beyond", "-05", " .ORG #1000\n BRSET 1,#10,#1083\n", "Range of relative branch exceeded.",
     "02 00 00"},
    {"m6805_brset_reach", "-05", " .ORG #1000\n BRSET 1,#10,#1082\n", "", "02 10 7F"},
    // JT: conditional jumps of the 8048 stay in their page; JM checks the 2K page under -a10 only.
    {"i8048_jc_off_page", "-48", " .ORG #1FE\n JC #210\n", "Branch off of current page.", "F6 10"},
    {"i8048_jmp_off_2k", "-48 -a10", " .ORG #100\n JMP #900\n", "Branch off of current 2K page.", "24 00"},
    {"i8048_jmp_2k_unchecked", "-48", " .ORG #100\n JMP #900\n", "", "24 00"},
    {"i8051_ajmp_off_2k", "-51 -a10", " .ORG #7FC\n AJMP #800\n", "Branch off of current 2K page.", "01 00"},
    // Field checks: the masked field is still emitted.
    {"tms32010_shift_16", "-32", " .ORG 0\n ADD 5,16\n", "Range of argument exceeded.", "00 05"},
    {"tms32010_dma_128", "-32", " .ORG 0\n LAC #80\n", "Range of argument exceeded.", "20 00"},
    {"tms32010_port_8", "-32", " .ORG 0\n OUT *,8\n", "Range of argument exceeded.", "48 88"},
    {"tms32010_arp_2", "-32", " .ORG 0\n LARP 2\n", "Range of argument exceeded.", "68 80"},
    {"tms32010_mpyk_negative", "-32", " .ORG 0\n MPYK -1\n", "Range of argument exceeded.", "9F FF"},
    {"m6800_offset_256", "-68", " .ORG 0\n LDAA 100H,X\n", "Range of argument exceeded.", "A6 00"},
    {"m6805_direct_only_256", "-05", " .ORG 0\n NEG 100H\n", "Range of argument exceeded.", "30 00"},
    {"i8051_direct_256", "-51", " .ORG 0\n MOV A,100H\n", "Range of argument exceeded.", "E5 00"},
    {"z80_bit_8", "-80", " .ORG 0\n BIT 8,A\n", "Range of argument exceeded.", "CB 47"},
    {"z80_rst_9", "-80", " .ORG 0\n RST 9\n", "Range of argument exceeded.", "CF"},
    {"tms7000_trap_24", "-70", " .ORG 0\n TRAP 24\n", "Range of argument exceeded.", "E7"},
    // Word addresses: two-word branches advance the counter by 2, the target is a word address.
    {"tms32010_word_addresses", "-32", " .ORG #100\nL1 B L2\nL2 B L1\n", "", "F9 00 01 02 F9 00 01 00"},
    // MS-first opcode bytes with LS-first arguments.
    {"z80_prefix_then_address", "-80", " .ORG 0\n LD BC,(#1234)\n", "", "ED 4B 34 12"},
    // Big-endian addresses through SW and MZ.
    {"m6800_extended_and_direct", "-68", " .ORG 0\n LDAA 1234H\n LDAA 12H\n JMP 12H\n", "",
     "B6 12 34 96 12 7E 00 12"},
    // A forward reference keeps the long form in pass 1, so the direct form shifts the next label.
    {"m6800_forward_direct", "-68", " .ORG 0\n LDAA LATER\nNEXT NOP\nLATER .EQU 40H\n",
     "label value misalligned.", "96 40 01"},
    // The CMOS additions of the 6805 table are class 2, off unless -x enables them.
    {"m6805_stop_needs_x2", "-05", " .ORG 0\n STOP\n", "unrecognized instruction.", ""},
    {"m6805_stop_with_x2", "-05 -x2", " .ORG 0\n STOP\n WAIT\n MUL\n", "", "8E 8F 42"},
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class CaseTest : public testing::TestWithParam<Case> {};

TEST_P(CaseTest, ReportsAndEmits)
{
    if (!have_plex())
        GTEST_SKIP() << "plex is not built yet";
    const Case& c = GetParam();
    fs::path dir = work_dir();
    std::ofstream(dir / "case.asm") << c.source << " .END\n";
    PlexRun run = run_plex(dir, std::string(c.options) + " -b -h case.asm case.bin case.lst");
    if (*c.message) {
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(std::string("plex: ") + c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Number of errors = 1"), std::string::npos) << run.output;
        // A run with errors writes no object; the listing's hex table shows the bytes.
        EXPECT_FALSE(fs::exists(dir / "case.bin"));
        std::string listing = read_file(dir / "case.lst");
        size_t want = std::string(c.bytes).empty() ? 0 : (std::string(c.bytes).size() + 1) / 3;
        size_t table = listing.find("ADDR  00 01");
        if (want == 0) return;   // nothing assembled: no hex table
        ASSERT_NE(table, std::string::npos);
        std::string shown;
        std::istringstream rows(listing.substr(table));
        std::string row;
        std::getline(rows, row);
        std::getline(rows, row);
        while (shown.size() < 3 * want && std::getline(rows, row) && row.size() > 6)
            shown += row.substr(6) + " ";
        EXPECT_EQ(shown.substr(0, want ? 3 * want - 1 : 0), c.bytes);
    } else {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(hex(read_file(dir / "case.bin")), c.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, CaseTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The listing counts a word-addressed table in words; Intel hex records carry byte addresses.
TEST(WordAddressing, ListingInWordsHexInBytes)
{
    if (!have_plex())
        GTEST_SKIP() << "plex is not built yet";
    fs::path dir = work_dir();
    std::ofstream(dir / "w.asm") << " .ORG #100\n B #123\n NOP\n .END\n";
    PlexRun run = run_plex(dir, "-32 w.asm w.hex w.lst");
    ASSERT_EQ(run.status, 0) << run.output;
    std::string listing = read_file(dir / "w.lst");
    EXPECT_NE(listing.find("0002   0100 F9 00 01 23  B #123"), std::string::npos) << listing;
    EXPECT_NE(listing.find("0003   0102 7F 80        NOP"), std::string::npos) << listing;
    EXPECT_NE(read_file(dir / "w.hex").find(":06020000F90001237F80"), std::string::npos) << read_file(dir / "w.hex");
}

}  // namespace
