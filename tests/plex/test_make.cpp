// plex in Makefiles and editors: the quiet console, compiler-style error
// lines, the dependency file, INCLUDE files beside the including file, the
// warnings for other assemblers' notations, and the guides' examples.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "plex_harness.h"

namespace {

TEST(Make, QuietRunsSayOnlyWhatWentWrong)
{
    PlexRun clean = plex(" NOP\n .END\n", "-65 -n");
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "");
    EXPECT_NE(clean.lst.find("plex: Number of errors = 0"), std::string::npos);
    PlexRun failed = plex(" FOO\n .END\n", "-65", {}, "PLEXOPTS=-n");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, err(kUnknownInstruction, "FOO", 1, "t.asm") + "\n");
}

TEST(Make, CompilerStyleErrorsGoToStandardError)
{
    const std::vector<std::pair<std::string, std::string>> files = {
        {"t.asm", " FOO\n .INCLUDE inc.asm\n .BYTE X\n .END\n"}, {"inc.asm", " NOP\n BAR @1\n .WORD Y\n"}};
    PlexRun r = plex_streams("-65 -n -u t.asm", files);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "t.asm:1: error: unrecognized instruction. (FOO)\n"
                     "inc.asm:2: error: unrecognized instruction. (BAR)\n"
                     "inc.asm:3: error: Label not found: (Y)\n"
                     "t.asm:3: error: Label not found: (X)\n");
    // The listing keeps the usual lines, and so does the console without -u.
    EXPECT_NE(read_file(r.dir + "/t.lst").find(err(kUnknownInstruction, "BAR", 2, "inc.asm")), std::string::npos);
    PlexRun usual = plex_streams("-65 -n t.asm", files);
    EXPECT_EQ(usual.err, "");
    EXPECT_EQ(error_lines(usual.out).size(), 4u);
}

TEST(Make, TheDependencyFileNamesSourceIncludesAndTable)
{
    const std::vector<std::pair<std::string, std::string>> files = {
        {"main.asm", " .ORG #2000\n .INCLUDE defs.inc\n .INCLUDE \"my io.inc\"\n .END\n"},
        {"defs.inc", "X = 1\n"},
        {"my io.inc", " .INCLUDE regs$.inc\n"},
        {"regs$.inc", " LDA @X\n"},
        {"tabs/plex65.tab", read_file(SOURCE_DIR "/tables/plex65.tab")}};
    PlexRun r = plex_raw("-65 -n -k main.asm", files, "PLEXTABS=tabs");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file(r.dir + "/main.d"), "main.obj: main.asm tabs/plex65.tab defs.inc my\\ io.inc regs$$.inc\n"
                                            "\ntabs/plex65.tab:\n\ndefs.inc:\n\nmy\\ io.inc:\n\nregs$$.inc:\n");
    r = plex_raw("-65 -n -kdeps/main.mk main.asm out/main.hex", files, "PLEXTABS=tabs");
    EXPECT_NE(r.status, 0);   // no directory out/: the open error, and no dependency file
    EXPECT_FALSE(std::filesystem::exists(r.dir + "/deps/main.mk"));
    std::filesystem::create_directories(r.dir + "/deps");
    std::filesystem::create_directories(r.dir + "/out");
    std::string command = "cd " + r.dir + " && PLEXTABS=tabs " BIN_DIR "/plex -65 -n -kdeps/main.mk main.asm out/main.hex";
    ASSERT_EQ(system(command.c_str()), 0);
    EXPECT_EQ(read_file(r.dir + "/deps/main.mk").rfind("out/main.hex: main.asm ", 0), 0u);
    // A run with errors leaves the dependency file as the object: not written.
    PlexRun failed = plex(" FOO\n .END\n", "-65 -n -k");
    EXPECT_FALSE(std::filesystem::exists(failed.dir + "/t.d"));
}

// The user's own project, as the guide shows it: make with the dependency
// file rebuilds after an INCLUDE file changes, and only then.
TEST(Make, AMakefileFollowsTheIncludeFiles)
{
    if (system("command -v make > /dev/null 2>&1") != 0) GTEST_SKIP() << "make is not installed";
    PlexRun r = plex_raw("-65 -n t.asm", {{"t.asm", " .END\n"},
                                          {"proj/main.asm", " .ORG #2000\n .INCLUDE sub/io.inc\n .END\n"},
                                          {"proj/sub/io.inc", " .INCLUDE regs.inc\n"},
                                          {"proj/sub/regs.inc", " NOP\n"},
                                          {"proj/Makefile", "main.obj: main.asm\n\t" BIN_DIR
                                                            "/plex -65 -n -u -k main.asm\n-include main.d\n"}});
    std::string proj = r.dir + "/proj";
    auto make = [&](const std::string& args) {
        int st = system(("cd '" + proj + "' && env -u PLEXOPTS -u PLEXTABS make -s " + args + " > make.out 2>&1").c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    };
    ASSERT_EQ(make(""), 0) << read_file(proj + "/make.out");
    EXPECT_EQ(read_file(proj + "/main.obj"), ":01200000EAF5\r\n:00000001FF\r\n");
    EXPECT_EQ(make("-q main.obj"), 0);   // up to date
    ASSERT_EQ(system(("touch -d '+1 hour' '" + proj + "/sub/regs.inc'").c_str()), 0);
    EXPECT_EQ(make("-q main.obj"), 1);   // the nested INCLUDE changed
    // An INCLUDE file that is gone from the project stops nothing.
    std::ofstream(proj + "/sub/io.inc") << " INX\n";
    std::filesystem::remove(proj + "/sub/regs.inc");
    ASSERT_EQ(make(""), 0) << read_file(proj + "/make.out");
    EXPECT_EQ(read_file(proj + "/main.obj"), ":01200000E8F7\r\n:00000001FF\r\n");
}

TEST(Include, ANameNotFoundHereIsLookedUpBesideTheIncludingFile)
{
    const std::vector<std::pair<std::string, std::string>> project = {
        {"t.asm", " .END\n"},
        {"proj/main.asm", " .ORG #2000\n .INCLUDE defs.inc\n .INCLUDE sub/io.inc\n .END\n"},
        {"proj/defs.inc", " .BYTE 1\n"},
        {"proj/sub/io.inc", " .INCLUDE regs.inc\n"},
        {"proj/sub/regs.inc", " .BYTE 2\n FOO\n"}};
    PlexRun r = plex_raw("-65 -n -h proj/main.asm t.obj t.lst", project);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_lines(r.out), (std::vector<std::string>{err(kUnknownInstruction, "FOO", 2, "proj/sub/regs.inc")}));
    EXPECT_EQ(hex_table_bytes(r.lst, 2), "01 02");
    // A file of that name in the current directory comes first, as before.
    auto here = project;
    here.emplace_back("defs.inc", " .BYTE 9\n");
    here[4].second = " .BYTE 2\n";   // regs.inc without its error
    r = plex_raw("-65 -n proj/main.asm t.obj t.lst", here);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(intel_bytes(r.obj), "09 02");
    // Found nowhere: the usual open error, naming the file as written.
    r = plex_raw("-65 -n proj/main.asm t.obj t.lst", {{"proj/main.asm", " .INCLUDE none.inc\n .END\n"}});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "plex: none.inc: No such file or directory\nplex: source file open error on none.inc\n");
}

// Lines ported from other 6502 (and Z80, 8051) assemblers: each foreign
// number is named with the line and the Atom form; the Atom forms, and the
// table's own notation (TMS7000's %), are left alone.
TEST(Notation, ForeignNumbersAreFlaggedWithTheAtomForm)
{
    struct Case {
        const char* table;
        const char* line;
        const char* warning;      // "" for none
    };
    const Case cases[] = {
        {"-65", " LDA #$41", "'#$41' is the location counter followed by $41, octal (#21), here; in Atom notation write '@#41'"},
        {"-65", " STA $8000", "'$8000' is octal (#1000) here; in Atom notation write '#8000'"},
        {"-65", " LDA $FF", "'$FF' is no hexadecimal number here; in Atom notation write '#FF'"},
        {"-65", " LDA 0x41", "'0x41' is 0 followed by the label x41 here; in Atom notation write '#41'"},
        {"-65", " AND #%0101", "'#%0101' is the location counter modulo 0101 here; in Atom notation write '@#5'"},
        {"-65", " .BYTE %1010", "'%1010' is binary only where a value is expected; in Atom notation write '#A'"},
        {"-80", " JR $", "'$' is the number 0 here, not the location counter; in Atom notation write '*'"},
        {"-51", " MOV A,#$41", "'#$41' is the location counter followed by $41, octal (#21), here; in Atom notation write '##41'"},
        {"-65", " LDA @#41", ""},
        {"-65", " LDA #41,X", ""},
        {"-65", " .BYTE '$',\"$41 0x41 %1\"", ""},
        {"-65", "X = 7 %10", ""},
        {"-65", "$= #2000", ""},
        {"-70", " MOV %10,R2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string source = std::string(c.line) + "\n .END\n";
        PlexRun r = plex(source, std::string(c.table) + " -n -v");
        std::string expected = *c.warning ? "plex: warning: " + std::string(c.warning) + " Line 0001 in t.asm\n" : "";
        std::string warnings;
        for (const std::string& l : split_lines(r.out))
            if (l.rfind("plex: warning: ", 0) == 0) warnings += l + "\n";
        EXPECT_EQ(warnings, expected);
        if (*c.warning) {
            EXPECT_NE(r.lst.find(expected), std::string::npos);
        }
        // Off by default.
        EXPECT_EQ(plex(source, std::string(c.table) + " -n").out.find("warning"), std::string::npos);
    }
    // A warning is no error, and with -u it is a compiler-style line.
    PlexRun r = plex_streams("-65 -n -v -u t.asm", {{"t.asm", " NOP\n STA $8000\n .END\n"}}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "t.asm:2: warning: '$8000' is octal (#1000) here; in Atom notation write '#8000'\n");
    EXPECT_EQ(plex(" STA $8000\n .END\n", "-65 -n", {}, "PLEXOPTS=-v").out.find("plex: warning: '$8000'"), 0u);
}

// Each example of the table guide assembles as shown, with its table.
TEST(Docs, EveryTableExampleAssembles)
{
    std::string guide = read_file(SOURCE_DIR "/docs/plex-tables.md");
    ASSERT_FALSE(guide.empty());
    std::regex section("\n## [^\n]*\\(`-([0-9]+)`\\)");
    int examples = 0;
    for (auto s = std::sregex_iterator(guide.begin(), guide.end(), section); s != std::sregex_iterator(); ++s) {
        std::string table = (*s)[1];
        size_t from = static_cast<size_t>(s->position()) + 1;
        size_t next = guide.find("\n## ", from);
        std::string body = guide.substr(from, next == std::string::npos ? std::string::npos : next - from);
        // The fence may carry an info string (```asm file=NAME, see README).
        size_t at = body.find("\nExample:\n\n```");
        if (at == std::string::npos) continue;
        size_t code = body.find('\n', at + 12) + 1;
        std::string example = body.substr(code, body.find("```", code) - code);
        SCOPED_TRACE("table " + table + ":\n" + example);
        PlexRun r = plex(example, "-" + table + " -n");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "");
        EXPECT_GT(r.obj.size(), std::string(":00000001FF\r\n").size());
        examples++;
    }
    EXPECT_EQ(examples, 8);
}

} // namespace
