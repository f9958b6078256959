// The driver: words from the command line and PLEXOPTS, file names, the
// messages and exit statuses, and what happens at the edges of input and
// output (last line without a line feed, long lines, full disks).
#include <gtest/gtest.h>

#include "plex_harness.h"

namespace {

const std::string banner = "R65C02 Assembler.         Version 2.8.3, December, 1990.\n";

TEST(Driver, NoFilesGivesTheUsageText)
{
    PlexRun r = plex_raw("-65");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out.substr(0, banner.size()), banner);
    EXPECT_NE(r.out.find("plex: No files specified.\n"
                         "plex -<nn> [-options] src_file [obj_file [lst_file [exp_file [sym_file]]]]\n"
                         "Option Flags defined as follows:\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("  -x<xx>     Enable extended instruction set (if any)\n"), std::string::npos);
}

TEST(Driver, OptionWordsAndFileNames)
{
    const char* src = " .ORG #100\n .BYTE 1,2,3\n .END\n";
    // PLEXOPTS comes last and wins.
    EXPECT_EQ(plex(src, "-65 -g0", {}, "PLEXOPTS='-g2 -x3'").obj, "S1060100010203F2\r\nS9030000FC\r\n");
    EXPECT_EQ(plex(src, "-65", {}, "PLEXOPTS=' -g2'").out.find("file name too short (possibly garbled option flag): \n") !=
                  std::string::npos,
              true);
    // Set but empty, as Linux allows: no words at all.
    EXPECT_EQ(plex(src, "-65", {}, "PLEXOPTS=").out.find("file name too short"), std::string::npos);

    PlexRun odd = plex(src, "-65 -w -Y -L ab");
    EXPECT_EQ(odd.status, 0);
    EXPECT_NE(odd.out.find("plex: unknown option flag = -w\n"), std::string::npos);
    EXPECT_NE(odd.out.find("plex: unknown option flag = -Y\n"), std::string::npos);
    EXPECT_NE(odd.out.find("plex: file name too short (possibly garbled option flag): ab\n"), std::string::npos);
    EXPECT_NE(odd.lst.find("Label        Value"), std::string::npos);

    PlexRun named = plex_raw("-65 -s prog.asm o.hex l.txt e.txt s.txt", {{"prog.asm", std::string(src)}});
    EXPECT_EQ(read_file(named.dir + "/o.hex").substr(0, 9), ":03010000");
    EXPECT_NE(read_file(named.dir + "/l.txt").find("Number of errors = 0"), std::string::npos);
    EXPECT_EQ(read_file(named.dir + "/s.txt"), "");

    // The base name ends at the first dot of the file's own name.
    PlexRun dotted = plex_raw("-65 ./prog.v1.asm", {{"prog.v1.asm", std::string(src)}});
    EXPECT_EQ(read_file(dotted.dir + "/prog.obj").substr(0, 9), ":03010000");
}

TEST(Driver, ReadBufferSizeDoesNotChangeTheResult)
{
    std::string src;
    for (int i = 0; i < 300; i++) src += " .BYTE " + std::to_string(i % 250) + " \\ filler text to cross buffer ends\n";
    src += " .END\n";
    std::string expected = plex(src).obj;
    EXPECT_EQ(plex(src, "-65 -r0").obj, expected);
    EXPECT_EQ(plex(src, "-65 -rF").obj, expected);
    EXPECT_EQ(plex(src, "-65 -r16").obj, expected);
}

TEST(Driver, LastLineWithoutLineFeedIsAssembled)
{
    PlexRun r = plex(" NOP\n .END");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(intel_bytes(r.obj), "EA");
    PlexRun inc = plex(" .INCLUDE i.asm\n .END\n", "-65", {{"i.asm", " NOP\n INX"}});
    EXPECT_EQ(intel_bytes(inc.obj), "EA E8");
    // Carriage returns are dropped and Ctrl-Z ends the file.
    EXPECT_EQ(intel_bytes(plex(" NOP\r\n .END\r\n\x1A NOP\n").obj), "EA");
}

TEST(Driver, EndIsRequired)
{
    PlexRun r = plex(" NOP\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_lines(r.out), (std::vector<std::string>{err(kNoEnd, "", 1, "t.asm")}));
    // An END skipped by an IF left open is no END either.
    r = plex(" .IF 0\n NOP\n .END\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_lines(r.out), (std::vector<std::string>{err(kNoEnd, "", 3, "t.asm")}));
}

TEST(Driver, FatalConditions)
{
    PlexRun longline = plex(" NOP \\" + std::string(260, 'x') + "\n .END\n");
    EXPECT_EQ(longline.status, 4);
    EXPECT_NE(longline.out.find("plex: Line too long in input file. (actual line follows):"), std::string::npos);

    PlexRun justfits = plex(" NOP \\" + std::string(249, 'x') + "\n .END\n");
    EXPECT_EQ(justfits.status, 0) << justfits.out;

    PlexRun nosource = plex_raw("-65 missing.asm");
    EXPECT_EQ(nosource.status, 3);
    EXPECT_NE(nosource.out.find("plex: source file open error on missing.asm\n"), std::string::npos);

    PlexRun noobj = plex_raw("-65 t.asm nodir/t.obj", {{"t.asm", " .END\n"}});
    EXPECT_EQ(noobj.status, 3);
    EXPECT_NE(noobj.out.find("plex: nodir/t.obj: No such file or directory\nplex: object file open error on nodir/t.obj\n"),
              std::string::npos);
    // The cause is on standard error, for the user's tools; the role's
    // message stays on standard output.
    PlexRun split = plex_streams("-65 t.asm nodir/t.obj", {{"t.asm", " .END\n"}});
    EXPECT_EQ(split.err, "plex: nodir/t.obj: No such file or directory\n");
    EXPECT_NE(split.out.find("plex: object file open error on nodir/t.obj\n"), std::string::npos);
    EXPECT_EQ(split.out.find("No such file"), std::string::npos);

    // No output file may be the source itself, whatever name reaches it.
    const std::string source = "A NOP\n .SYM t.asm\n .END\n";
    struct { const char* args; const char* source_file; } over_source[] = {
        {"-65 t.lst", "t.lst"},                        // the listing's derived name
        {"-65 t.asm ./t.asm", "t.asm"},                // the object, by another spelling
        {"-65 t.asm t.obj t.lst t.asm", "t.asm"},      // the export file
        {"-65 t.asm", "t.asm"},                        // named by SYM
    };
    for (const auto& c : over_source) {
        PlexRun r = plex_raw(c.args, {{c.source_file, source}});
        EXPECT_EQ(r.status, 3) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(" is also an input (source file), not written over\n"), std::string::npos) << c.args;
        EXPECT_EQ(read_file(r.dir + "/" + c.source_file), source) << c.args;
    }
}

TEST(Driver, WriteErrorsAreNotReportedAsSuccess)
{
    PlexRun obj = plex_raw("-65 t.asm /dev/full", {{"t.asm", " NOP\n .END\n"}});
    EXPECT_EQ(obj.status, 3);
    EXPECT_NE(obj.out.find("plex: write error on /dev/full: No space left on device\n"), std::string::npos) << obj.out;
    PlexRun lst = plex_raw("-65 t.asm t.obj /dev/full", {{"t.asm", " NOP\n .END\n"}});
    EXPECT_EQ(lst.status, 3);
    PlexRun sym = plex_raw("-65 -s t.asm t.obj t.lst t.exp /dev/full", {{"t.asm", "A NOP\n .END\n"}});
    EXPECT_EQ(sym.status, 3);
    EXPECT_NE(sym.out.find("plex: write error on /dev/full: No space left on device\n"), std::string::npos);
    // A symbol or export file that cannot be made fails the run too.
    PlexRun nodir = plex_raw("-65 -s t.asm t.obj t.lst nodir/t.exp nodir/t.sym", {{"t.asm", "A NOP\n .EXPORT A\n .END\n"}});
    EXPECT_EQ(nodir.status, 3);
    EXPECT_NE(nodir.out.find("plex: nodir/t.exp: No such file or directory\nplex: export file open error on nodir/t.exp\n"),
              std::string::npos);
    EXPECT_NE(nodir.out.find("plex: symbol file open error on nodir/t.sym\n"), std::string::npos);
}

TEST(Driver, TablesAreFoundThroughPlextabsTheCurrentDirectoryAndTheInstallation)
{
    const char* tab = "\"Q\"\nQQ \"\" 42 1\n";
    PlexRun viaenv = plex(" QQ\n .END\n", "-tQ", {}, "PLEXTABS=tabs");
    EXPECT_EQ(viaenv.status, 3);
    EXPECT_EQ(viaenv.out, "plex: tabs/plexQ.tab: No such file or directory\nplex: table file open error on tabs/plexQ.tab\n");
    PlexRun r = plex_raw("-tQ t.asm", {{"plexQ.tab", tab}, {"t.asm", " QQ\n .END\n"}});
    EXPECT_EQ(intel_bytes(r.obj), "42");
    // Without PLEXTABS the installed 6502 table is found from any directory;
    // with it, only there.
    EXPECT_EQ(intel_bytes(plex(" NOP\n .END\n", "-65").obj), "EA");
    PlexRun wrong = plex(" NOP\n .END\n", "-65", {}, "PLEXTABS=/nonexistent");
    EXPECT_EQ(wrong.status, 3);
    EXPECT_EQ(wrong.out, "plex: /nonexistent/plex65.tab: No such file or directory\n"
                         "plex: table file open error on /nonexistent/plex65.tab\n");
}

TEST(Driver, TraceAndStatistics)
{
    PlexRun r = plex("A NOP\n .INCLUDE \"inc.asm\"\n .END\n", "-65 -z -y", {{"inc.asm", " NOP\n"}});
    // Each return names the file that ended, also after a nested include.
    PlexRun nested = plex(" .INCLUDE a.asm\n .END\n", "-65 -z", {{"a.asm", " .INCLUDE b.asm\n"}, {"b.asm", " NOP\n"}});
    EXPECT_NE(nested.out.find("Return from pass1 (include) b.asm\nReturn from pass1 (include) a.asm\n"),
              std::string::npos)
        << nested.out;
    EXPECT_NE(r.out.find("pass1: open t.asm\n"), std::string::npos);
    // The return is traced for an included file only, not for the main source.
    EXPECT_NE(r.out.find("Return from pass1 (include) inc.asm\n"), std::string::npos);
    EXPECT_EQ(r.out.find("Return from pass1 (include) t.asm"), std::string::npos);
    EXPECT_NE(r.out.find("sort: sorting 1 labels\n"), std::string::npos);
    // One line per statement: opcode, argument value, the statement's text.
    EXPECT_NE(r.out.find("ea 0000 A NOP\n"), std::string::npos);
    EXPECT_NE(r.out.find("Elapsed time = "), std::string::npos);
    EXPECT_EQ(r.status, 0);
}

} // namespace
