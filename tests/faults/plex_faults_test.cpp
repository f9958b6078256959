// plex on hostile input: nesting, lines and tables past their limits,
// garbage, an environment and a command line far beyond what DOS allowed;
// and the safety of the user's files: no output replaces an input, and a
// failed or interrupted run leaves every earlier file as it was.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "fault_harness.h"

namespace {

const std::string PLEX = BIN_DIR "/plex";

// A self-inclusion ends at the open-file limit, or earlier where the stack
// would give out: either way with a message and status 3, never a signal.
TEST(PlexFaults, IncludeOfItselfEndsWithAMessage)
{
    std::string dir = scratch_dir();
    put_file(dir + "/self.asm", " .INCLUDE \"self.asm\"\n .END\n");
    for (const char* limit : {"", "ulimit -n 256 && ", "ulimit -n 65536 2>/dev/null; "}) {
        ProgramRun r = run_in(dir, std::string("sh -c '") + limit + PLEX + " -65 self.asm'");
        SCOPED_TRACE(limit);
        EXPECT_EQ(r.status, 3) << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
        EXPECT_NE(r.out.find("plex: source file open error on self.asm"), std::string::npos);
        bool said_why = r.out.find("too many open files") != std::string::npos ||
                        r.out.find("INCLUDE nested too deep") != std::string::npos;
        EXPECT_TRUE(said_why) << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
    }
}

// 1,000 files, each including the next: all assembled, all bytes emitted.
TEST(PlexFaults, ThousandNestedIncludesAssemble)
{
    if (open_file_limit() < 1100) GTEST_SKIP() << "open-file limit below 1,100";
    std::string dir = scratch_dir();
    const int depth = 1000;
    for (int i = 1; i < depth; i++)
        put_file(dir + "/n" + std::to_string(i) + ".asm",
                   " .BYTE " + std::to_string(i & 0xFF) + "\n .INCLUDE \"n" + std::to_string(i + 1) + ".asm\"\n");
    put_file(dir + "/n" + std::to_string(depth) + ".asm", " .BYTE 0\n");
    put_file(dir + "/t.asm", " .ORG #2000\n .INCLUDE \"n1.asm\"\n .END\n");
    ProgramRun r = run_in(dir, PLEX + " -65 -b t.asm");
    ASSERT_EQ(r.status, 0) << r.out.substr(0, 400);
    std::string obj = get_file(dir + "/t.obj");
    ASSERT_EQ(obj.size(), static_cast<size_t>(depth));
    EXPECT_EQ(static_cast<uint8_t>(obj[999 - 1]), 999 & 0xFF);
}

} // namespace

namespace {

std::string garbage(size_t size, unsigned seed, bool with_line_feeds)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i++) {
        bytes[i] = static_cast<char>(random() & 0xFF);
        if (with_line_feeds && random() % 60 == 0) bytes[i] = '\n';
        if (with_line_feeds && bytes[i] == '\n') continue;
        if (bytes[i] == '\n') bytes[i] = 'x';
    }
    return bytes;
}

TEST(PlexFaults, LinesPastTheLimitEndWithStatusFour)
{
    std::string dir = scratch_dir();
    std::string long_line = " .BYTE 1" + std::string(300, ' ') + "\n";
    put_file(dir + "/long.asm", " .ORG #2000\n" + long_line + " .END\n");
    ProgramRun r = run_in(dir, PLEX + " -65 long.asm");
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.out.find("plex: Line too long in input file. (actual line follows):\n .BYTE 1"), std::string::npos);

    // 256 bytes with the line feed is still a line.
    put_file(dir + "/edge.asm", " .BYTE 1" + std::string(256 - 9, ' ') + "\n .END\n");
    EXPECT_EQ(run_in(dir, PLEX + " -65 edge.asm").status, 0);

    // A table line past the limit, and a table of more rows than there is room for.
    put_file(dir + "/plexLL.tab", "\"Long\"\nNOP \" " + std::string(300, ' ') + "EA 1\n");
    put_file(dir + "/t.asm", " NOP\n .END\n");
    r = run_in(dir, PLEX + " -tLL t.asm", "PLEXTABS=.");
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.out.find("plex: Line too long in input file."), std::string::npos);
    std::string rows = "\"Many\"\n";
    for (int i = 0; i < 700; i++) rows += "NOP \" EA 1\n";
    put_file(dir + "/plexMR.tab", rows);
    r = run_in(dir, PLEX + " -tMR t.asm", "PLEXTABS=.");
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.out.find("plex: Max number of instructions exceeded"), std::string::npos);
}

TEST(PlexFaults, BinaryGarbageIsNeverACrash)
{
    std::string dir = scratch_dir();
    for (unsigned seed = 1; seed <= 6; seed++) {
        bool lines = seed % 2 == 0;
        put_file(dir + "/g.asm", garbage(20000, seed, lines));
        put_file(dir + "/plexGB.tab", garbage(4000, seed, true));
        ProgramRun r = run_in(dir, PLEX + " -65 g.asm");
        SCOPED_TRACE(seed);
        EXPECT_TRUE(r.status == 1 || r.status == 4) << r.status;
        ProgramRun t = run_in(dir, PLEX + " -tGB g.asm", "PLEXTABS=.");
        EXPECT_TRUE(t.status == 1 || t.status == 4) << t.status;
    }
}

// DOS kept 32 words and 80 bytes of PLEXOPTS; here every word counts, the
// last one included, however many there are.
TEST(PlexFaults, PlexoptsPastThirtyTwoWordsIsTakenWhole)
{
    std::string dir = scratch_dir();
    put_file(dir + "/t.asm", " .ORG #2000\n NOP\n .END\n");
    std::string words;
    for (int i = 0; i < 60; i++) words += "-q ";
    words += "-g2";
    ProgramRun r = run_in(dir, PLEX + " -65 t.asm", "PLEXOPTS='" + words + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(get_file(dir + "/t.obj").substr(0, 2), "S1");
    std::string huge(20000, 'w');
    r = run_in(dir, PLEX + " -65 t.asm", "PLEXOPTS='-" + huge + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("plex: unknown option flag = -wwww"), std::string::npos);
}

// A name too long for the run state is refused, never cut to another
// file's name; a directory is no source.
TEST(PlexFaults, OverlongNamesAndDirectoriesAreRefused)
{
    std::string dir = scratch_dir();
    std::string deep = dir;
    std::string relative;
    for (int i = 0; i < 12; i++) {
        relative += (i ? "/" : "") + std::string(50, 'd');
        deep = dir + "/" + relative;
        ASSERT_EQ(system(("mkdir -p '" + deep + "'").c_str()), 0);
    }
    put_file(deep + "/t.asm", " NOP\n .END\n");
    ProgramRun r = run_in(dir, PLEX + " -65 " + relative + "/t.asm");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("plex: file name too long (max 511 characters): "), std::string::npos);
    EXPECT_EQ(get_file(deep.substr(0, dir.size() + 1 + 511) + ".obj"), "");

    r = run_in(dir, PLEX + " -65 " + std::string(5000, 'n') + ".asm");
    EXPECT_EQ(r.status, 3);

    ASSERT_EQ(system(("mkdir -p '" + dir + "/src'").c_str()), 0);
    r = run_in(dir, PLEX + " -65 src src.obj");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("plex: source file open error on src"), std::string::npos);
}

} // namespace

// ---- data safety: no output replaces an input, nothing half written ----

namespace {

// Every file of a directory (not below it) with its bytes, the captured
// output left out.
std::map<std::string, std::string> snapshot(const std::string& dir)
{
    std::map<std::string, std::string> files;
    DIR* d = opendir(dir.c_str());
    if (!d) return files;
    while (struct dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || name == ".out") continue;
        struct stat info;
        std::string path = dir + "/" + name;
        if (lstat(path.c_str(), &info) != 0) continue;
        files[name] = S_ISREG(info.st_mode) ? get_file(path) : S_ISLNK(info.st_mode) ? "(link)" : "(other)";
    }
    closedir(d);
    return files;
}

const char* const kProgram = " .ORG #2000\n .INCLUDE inc.asm\n NOP\n .END\n";

// An output that is one of the run's inputs, by any name, or two outputs
// that are one file: refused with one line naming both, status 3, and not
// a byte of any file changed or added.
TEST(PlexSafety, NoOutputIsAnInputOrAnotherOutput)
{
    struct Case {
        const char* what;
        const char* setup;        // shell commands run first in the scratch directory
        const char* command;
        const char* env;
        const char* message;
    };
    const Case cases[] = {
        {"source in another case", "", "-65 PROG.ASM x.obj prog.asm", "", "plex: prog.asm is also an input (source file), not written over\n"},
        {"source through a DOS path", "", "-65 .\\\\prog.asm x.obj ./prog.asm", "", "plex: ./prog.asm is also an input (source file), not written over\n"},
        {"INCLUDE file as object", "", "-65 prog.asm inc.asm", "", "plex: inc.asm is also an input (INCLUDE file), not written over\n"},
        {"INCLUDE file as listing", "", "-65 prog.asm x.obj inc.asm", "", "plex: inc.asm is also an input (INCLUDE file), not written over\n"},
        {"SYM names the INCLUDE file", "echo ' .SYM inc.asm' >> inc.asm", "-65 prog.asm", "", "plex: inc.asm is also an input (INCLUDE file), not written over\n"},
        {"symbol file by hard link", "ln inc.asm hard.sym", "-65 -s prog.asm x.obj x.lst x.exp hard.sym", "", "plex: hard.sym is also an input (INCLUDE file), not written over\n"},
        {"object through a symbolic link", "ln -s prog.asm link.obj", "-65 prog.asm link.obj", "", "plex: link.obj is also an input (source file), not written over\n"},
        {"the table just read", "mkdir tabs && cp " SOURCE_DIR "/tables/plex65.tab tabs/", "-65 prog.asm x.obj tabs/plex65.tab", "PLEXTABS=tabs", "plex: tabs/plex65.tab is also an input (table file), not written over\n"},
        {"object and listing one name", "", "-65 prog.asm x.out x.out", "", "plex: x.out is both the object file and the listing file, not written\n"},
        {"object and listing by two spellings", "", "-65 prog.asm x.out ./x.out", "", "plex: ./x.out is both the object file and the listing file, not written\n"},
        {"dependency file as listing", "", "-65 -kx.lst prog.asm x.obj x.lst", "", "plex: x.lst is both the listing file and the dependency file, not written\n"},
        {"dependency file as INCLUDE", "", "-65 -kinc.asm prog.asm", "", "plex: inc.asm is also an input (INCLUDE file), not written over\n"},
        {"export file as object, known after pass 2", "printf 'X NOP\\n .EXPORT X\\n .END\\n' > prog.asm", "-65 prog.asm x.obj x.lst x.obj", "", "plex: x.obj is both the object file and the export file, not written\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = scratch_dir();
        put_file(dir + "/prog.asm", kProgram);
        put_file(dir + "/inc.asm", " LDA @1\n");
        if (*c.setup) {
            ASSERT_EQ(system(("cd '" + dir + "' && " + c.setup).c_str()), 0);
        }
        auto before = snapshot(dir);
        ProgramRun r = run_in(dir, PLEX + " -n " + c.command, c.env);
        EXPECT_EQ(r.status, 3) << r.out;
        EXPECT_EQ(r.out, c.message);
        EXPECT_EQ(snapshot(dir), before);
    }
}

// The temporary files and when they replace their targets: object, export
// and symbol files after a clean run only, the listing also after assembly
// errors, nothing after a fatal error or a failed write.
TEST(PlexSafety, OutputsReplaceTheirTargetsOnlyWhenTheRunAllows)
{
    struct Case {
        const char* what;
        const char* source;
        const char* args;
        int status;
        bool new_object;          // object, export and symbol files
        bool new_listing;
    };
    const Case cases[] = {
        {"clean run", "X NOP\n .EXPORT X\n .END\n", "", 0, true, true},
        {"assembly errors", "X NOP\n .EXPORT X\n FOO\n .END\n", "", 1, false, true},
        {"line too long", "X NOP\n .EXPORT X\n NOP \\" "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n .END\n", "", 4, false, false},
        {"missing INCLUDE", "X NOP\n .EXPORT X\n .INCLUDE none.asm\n .END\n", "", 3, false, false},
        {"failed write of the symbol file", "X NOP\n .EXPORT X\n .END\n", " -s", 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = scratch_dir();
        put_file(dir + "/t.asm", c.source);
        for (const char* old : {"t.obj", "t.lst", "t.exp"}) put_file(dir + "/" + old, "old\n");
        chmod((dir + "/t.obj").c_str(), 0640);
        std::string sym = std::string(c.args).empty() ? "t.sym" : "/dev/full";
        ProgramRun r = run_in(dir, PLEX + " -n -65" + c.args + " t.asm t.obj t.lst t.exp " + sym);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_EQ(get_file(dir + "/t.obj") != "old\n", c.new_object);
        EXPECT_EQ(get_file(dir + "/t.exp") != "old\n", c.new_object);
        EXPECT_EQ(get_file(dir + "/t.lst") != "old\n", c.new_listing);
        if (c.new_object) {
            EXPECT_EQ(get_file(dir + "/t.obj"), ":01000000EA15\r\n:00000001FF\r\n");
        }
        struct stat info;
        ASSERT_EQ(stat((dir + "/t.obj").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u);   // a file replaced keeps its permissions
        for (const auto& f : snapshot(dir)) EXPECT_EQ(f.first.find(".tmp"), std::string::npos) << f.first;
    }

    // An output that is a symbolic link: the file it points to is replaced,
    // the link stays; a device is written as a stream.
    std::string dir = scratch_dir();
    put_file(dir + "/t.asm", " NOP\n .END\n");
    ASSERT_EQ(system(("cd '" + dir + "' && mkdir out && echo old > out/real.obj && ln -s out/real.obj t.obj").c_str()), 0);
    ProgramRun r = run_in(dir, PLEX + " -n -65 t.asm t.obj /dev/null");
    EXPECT_EQ(r.status, 0) << r.out;
    struct stat link;
    ASSERT_EQ(lstat((dir + "/t.obj").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(get_file(dir + "/out/real.obj"), ":01000000EA15\r\n:00000001FF\r\n");
    EXPECT_EQ(snapshot(dir + "/out").size(), 1u);
}

// Ctrl-C, SIGTERM or SIGHUP while the outputs are being written: every
// earlier file stays as it was and no temporary file is left.  The listing
// goes to a FIFO that nobody reads, so plex is caught in the middle of it.
TEST(PlexSafety, ASignalMidRunLeavesTheEarlierFiles)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        std::string dir = scratch_dir();
        std::string src = " .ORG #2000\n";
        for (int i = 0; i < 20000; i++) src += " LDA @#41 \\ a line long enough to fill the listing's pipe\n";
        put_file(dir + "/t.asm", src + " .END\n");
        put_file(dir + "/t.obj", "old object\n");
        ASSERT_EQ(mkfifo((dir + "/lst.fifo").c_str(), 0600), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(99);
            freopen("/dev/null", "w", stdout);
            execl(PLEX.c_str(), "plex", "-65", "-n", "t.asm", "t.obj", "lst.fifo", static_cast<char*>(nullptr));
            _exit(99);
        }
        // A reader that takes a little and then stops reading.
        int fifo = open((dir + "/lst.fifo").c_str(), O_RDONLY);
        ASSERT_GE(fifo, 0);
        char some[4096];
        ASSERT_GT(read(fifo, some, sizeof some), 0);
        bool temp_seen = false;
        for (int i = 0; i < 100 && !temp_seen; i++) {
            for (const auto& f : snapshot(dir)) temp_seen |= f.first.find(".tmp") != std::string::npos;
            if (!temp_seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(temp_seen);
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        close(fifo);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(get_file(dir + "/t.obj"), "old object\n");
        for (const auto& f : snapshot(dir)) EXPECT_EQ(f.first.find(".tmp"), std::string::npos) << f.first;
    }
}

// Files that cannot be read twice, or hold no end, are refused at once;
// a source from a pipe is read once and both passes assemble it.
TEST(PlexSafety, OnlyRegularFilesAreReadAndAPipedSourceIsKept)
{
    std::string dir = scratch_dir();
    put_file(dir + "/prog.asm", kProgram);
    put_file(dir + "/inc.asm", " LDA @1\n");
    ASSERT_EQ(mkfifo((dir + "/fifo.asm").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir + "/plexFF.tab").c_str(), 0600), 0);
    ASSERT_EQ(system(("mkdir '" + dir + "/plexDD.tab'").c_str()), 0);
    put_file(dir + "/usesfifo.asm", " .INCLUDE fifo.asm\n .END\n");
    struct Case {
        const char* command;
        const char* env;
        const char* message;
    };
    const Case refused[] = {
        {"-65 /dev/zero z.obj z.lst", "", "plex: /dev/zero is not a regular file\nplex: source file open error on /dev/zero\n"},
        {"-65 usesfifo.asm", "", "plex: fifo.asm is not a regular file\nplex: source file open error on fifo.asm\n"},
        {"-tFF prog.asm", "PLEXTABS=.", "plex: ./plexFF.tab is not a regular file\nplex: table file open error on ./plexFF.tab\n"},
        {"-tDD prog.asm", "PLEXTABS=.", "plex: ./plexDD.tab is not a regular file\nplex: table file open error on ./plexDD.tab\n"},
        {"-65 plexDD.tab", "", "plex: plexDD.tab is not a regular file\nplex: source file open error on plexDD.tab\n"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.command);
        auto started = std::chrono::steady_clock::now();
        ProgramRun r = run_in(dir, "timeout 10 " + PLEX + " -n " + c.command, c.env);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, c.message);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
    EXPECT_EQ(snapshot(dir).count("z.obj"), 0u);

    ProgramRun piped = run_in(dir, "sh -c 'cat prog.asm | " + PLEX + " -n -65 /dev/stdin p.obj p.lst'");
    EXPECT_EQ(piped.status, 0) << piped.out;
    EXPECT_EQ(get_file(dir + "/p.obj"), ":03200000A901EA49\r\n:00000001FF\r\n");
    EXPECT_NE(get_file(dir + "/p.lst").find("0003   2002 EA"), std::string::npos);
}

// Text after a NUL byte is lost to the assembler: that is an error of the
// line, also in a block that is skipped.
TEST(PlexSafety, TextAfterANulByteIsReported)
{
    std::string dir = scratch_dir();
    static const char source[] = " NOP\n LDA @1\0 \\ rest\n .IF 0\n NOP\0X\n .ENDIF\n .END\n";
    put_file(dir + "/t.asm", std::string(source, sizeof source - 1));
    ProgramRun r = run_in(dir, PLEX + " -n -65 t.asm");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "plex: NUL byte in line, text after it ignored.  Line 0002 in t.asm\n"
                     "plex: NUL byte in line, text after it ignored.  Line 0004 in t.asm\n");
}

// A table name that does not fit is refused, never cut to another table's name.
TEST(PlexSafety, OverlongTableNamesAreRefused)
{
    std::string dir = scratch_dir();
    put_file(dir + "/t.asm", " NOP\n .END\n");
    std::string name(600, 'x');
    for (const std::string& option : {"-t" + name, "-6" + name}) {
        ProgramRun r = run_in(dir, PLEX + " -n " + option + " t.asm", "PLEXTABS=.");
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out.rfind("plex: table name too long (max 511 characters): ", 0), 0u) << r.out.substr(0, 80);
        EXPECT_EQ(snapshot(dir).size(), 1u);
    }
}

} // namespace
