// vandor's files at every way out of a run (the end of a script, SIGTERM,
// SIGINT), files it cannot create, and command-line words, monitor lines
// and dialog inputs at and past their limits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fault_harness.h"

namespace {

const std::string VANDOR = BIN_DIR "/vandor";

// A machine-code program for F000: waits until the disk dialog has bound a
// drive (it clears bit 7 of 00EE), prints A-Z a hundred times, writes
// 00..FF into sector 0 of drive 0 and then loops.  Unless told to finish
// the transfer by reading the result, nothing has flushed the image then;
// a finished transfer lets F2 open the menu again.
std::string program_image(bool finish_transfer = false)
{
    const uint8_t code[] = {
        0x78, 0xA9, 0xFF, 0x85, 0xEE, 0xA5, 0xEE, 0x30, 0xFC,   // SEI; flag 00EE; wait for bit 7 clear
        0xA0, 0x64, 0xA2, 0x41, 0x8E, 0x01, 0xB8, 0xE8, 0xE0, 0x5B, 0xD0, 0xF8, 0x88, 0xD0, 0xF3,   // A-Z x100
        0xA9, 0x4B, 0x8D, 0x00, 0x0A, 0xA9, 0x00, 0x8D, 0x01, 0x0A, 0x8D, 0x01, 0x0A, 0xA9, 0x21,
        0x8D, 0x01, 0x0A,                                        // write data, track 0, sector 0, one sector
        0xA2, 0x00, 0x8A, 0x8D, 0x04, 0x0A, 0xE8, 0xD0, 0xF9,    // 256 data bytes
        0x4C, 0x33, 0xF0,                                        // JMP *
    };
    std::string image(4096, '\0');
    for (size_t i = 0; i < sizeof code; i++) image[i] = static_cast<char>(code[i]);
    if (finish_transfer) {
        const uint8_t finish[] = {0xAD, 0x01, 0x0A, 0x4C, 0x36, 0xF0};   // LDA 0A01; JMP *
        for (size_t i = 0; i < sizeof finish; i++) image[0x33 + i] = static_cast<char>(finish[i]);
    }
    const uint8_t boot[] = {0x4C, 0x00, 0xF0};   // FF3F, where a reset starts
    for (int i = 0; i < 3; i++) image[0xF3F + i] = static_cast<char>(boot[i]);
    const uint8_t vectors[] = {0x33, 0xF0, 0x00, 0xF0, 0x33, 0xF0};
    for (int i = 0; i < 6; i++) image[0xFFA + i] = static_cast<char>(vectors[i]);
    return image;
}

std::string session_dir(bool finish_transfer = false)
{
    std::string dir = scratch_dir();
    put_file(dir + "/prog.bin", program_image(finish_transfer));
    put_file(dir + "/VANDOR.INI", "[T]\nADDRESS = F000\nLOADBIN = prog.bin\n");
    return dir;
}

// F2, choice 1, drive 0, a new image; then the program runs.
const char* const BIND_DISK =
    "wait 200000\nkey F2\nwait 200000\ntype 1\nwait 100000\ntype 0\nwait 100000\n"
    "type new.dsk\\r\nwait 100000\ntype j\nwait 200000\nkey Esc\nwait 2000000\n";

std::string expected_printout()
{
    std::string text;
    for (int i = 0; i < 100; i++)
        for (char c = 'A'; c <= 'Z'; c++) text += c;
    return text;
}

void expect_files_complete(const std::string& dir)
{
    EXPECT_EQ(get_file(dir + "/out.prn"), expected_printout());
    std::string image = get_file(dir + "/NEW.DSK");
    if (image.empty()) image = get_file(dir + "/new.dsk");
    ASSERT_EQ(image.size(), 102400u);
    for (int i = 0; i < 256; i++) ASSERT_EQ(static_cast<uint8_t>(image[static_cast<size_t>(i)]), i) << i;
    EXPECT_EQ(image.substr(256), std::string(102400 - 256, '\0'));
}

// The end of the script, and Q of the File I/O menu with the script going on.
TEST(VandorFaults, FilesAreCompleteAtTheEndOfAScriptAndAfterQ)
{
    for (const char* ending : {"quit\n", "key F2\nwait 100000\ntype q\nwait 100000000000\n"}) {
        SCOPED_TRACE(ending);
        std::string dir = session_dir(true);
        put_file(dir + "/s.txt", std::string(BIND_DISK) + ending);
        ProgramRun r = run_in(dir, VANDOR + " --script=s.txt -pout.prn T");
        EXPECT_EQ(r.status, 0) << r.out;
        expect_files_complete(dir);
    }
}

TEST(VandorFaults, FilesAreCompleteAfterSigtermOrSigint)
{
    for (int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number);
        std::string dir = session_dir();
        // The memory dump tells the test that the program has done its writes.
        put_file(dir + "/s.txt", std::string(BIND_DISK) + "mem 0 1 ready\nwait 100000000000\n");
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (chdir(dir.c_str()) != 0) _exit(99);
            execl(VANDOR.c_str(), "vandor", "--script=s.txt", "-pout.prn", "T", static_cast<char*>(nullptr));
            _exit(98);
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (access((dir + "/ready").c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(child, signal_number);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
        expect_files_complete(dir);
    }
}

TEST(VandorFaults, PrinterAndDebugFilesThatCannotBeCreatedEndTheStart)
{
    std::string dir = session_dir();
    put_file(dir + "/q.txt", "quit\n");
    ProgramRun r = run_in(dir, VANDOR + " --script=q.txt -p/nonexistent/x.prn T");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Print file can't open"), std::string::npos);
    r = run_in(dir, VANDOR + " --script=q.txt -d/nonexistent/x.dbg T");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Debug file can't open"), std::string::npos);
}

TEST(VandorFaults, OverlongCommandLineWords)
{
    std::string dir = session_dir();
    // With -m start-up waits for a key below its messages, and the script
    // looks at the screen there.
    put_file(dir + "/q.txt", "text screen.txt\nquit\n");
    std::string long_name(200, 'p');
    ProgramRun r = run_in(dir, VANDOR + " --script=q.txt -m -p" + long_name + " -d" + long_name + " T");
    EXPECT_EQ(r.status, 0) << r.out;
    std::string screen = get_file(dir + "/screen.txt");
    EXPECT_NE(screen.find("File name too long (max 63 characters): " + long_name.substr(0, 20)), std::string::npos)
        << screen;
    EXPECT_NE(access((dir + "/" + long_name).c_str(), F_OK), 0);

    std::string label(5000, 'L');
    r = run_in(dir, VANDOR + " --script=q.txt " + label);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Label [" + label + "] not found"), std::string::npos);

    r = run_in(dir, VANDOR + " --script=" + std::string(5000, 's') + " T");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("cannot read the script"), std::string::npos);
}

// Runs vandor on the program with a script; the keys of its "type" lines
// reach the emulator one by one as it waits for them, so that inputs far
// longer than the BIOS key queue arrive whole.
ProgramRun run_script(const std::string& dir, const std::string& script, const std::string& words = "T")
{
    put_file(dir + "/s.txt", script);
    return run_in(dir, VANDOR + " --script=s.txt " + words);
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The monitor keeps 78 characters of a line and ignores the rest.
TEST(VandorFaults, MonitorLinesOfSeventyEightAndMore)
{
    for (int extra : {0, 1, 40, 300}) {
        SCOPED_TRACE(extra);
        std::string dir = session_dir();
        std::string line = "d F000" + std::string(72, ' ') + std::string(static_cast<size_t>(extra), 'Z');
        ProgramRun r = run_script(dir, "wait 200000\nkey F6\nwait 100000\ntype " + line +
                                           "\\r\nwait 100000\ntext screen.txt\ntype c\\r\nwait 100000\nquit\n");
        EXPECT_EQ(r.status, 0) << r.out;
        std::vector<std::string> rows = lines_of(get_file(dir + "/screen.txt"));
        // Caps Lock is on while the Atom runs: the typed case comes out swapped.
        auto lower = [](std::string text) {
            for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            return text;
        };
        size_t at = 0;
        while (at < rows.size() && lower(rows[at]) != "-d f000") at++;
        ASSERT_LT(at + 1, rows.size()) << get_file(dir + "/screen.txt");
        EXPECT_EQ(rows[at + 1].substr(0, 20), "F000: 78 A9 FF 85 EE");
    }
}

// F2 and a choice of the File I/O menu, the keys of the dialog, then Esc.
std::string file_menu_script(char choice, const std::string& keys, const std::string& after = "")
{
    return std::string("wait 200000\nkey F2\nwait 100000\ntype ") + choice + "\nwait 100000\ntype " + keys +
           "\nwait 100000\nkey Esc\nwait 100000\n" + after + "quit\n";
}

// 63 characters fill a name; longer typing is cut at 63 by the input
// itself, the key after the 63rd ending it, and never by a later copy.
TEST(VandorFaults, DiskNamesAtAndPastTheLimit)
{
    std::string dir = session_dir();
    std::string name(63, 'b');
    ProgramRun r = run_script(dir, file_menu_script('1', "0" + name + "jj"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(get_file(dir + "/" + name).size() + get_file(dir + "/" + std::string(63, 'B')).size(), 102400u);

    std::string longer(120, 'c');
    r = run_script(dir, file_menu_script('1', "1" + longer + "\\rj"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(get_file(dir + "/" + longer.substr(0, 63)).size() + get_file(dir + "/" + std::string(63, 'C')).size(),
              102400u);
}

TEST(VandorFaults, SaveAndLoadInputsAtTheLimit)
{
    std::string dir = session_dir();
    // Four digits fill an address; the fifth key ends the input.
    std::string name = std::string(59, 'a') + ".atm";
    ProgramRun r = run_script(dir, file_menu_script('4', name + "\\rF0000F0105x"));
    EXPECT_EQ(r.status, 0) << r.out;
    std::string saved = get_file(dir + "/" + name);
    if (saved.empty()) saved = get_file(dir + "/" + std::string(59, 'A') + ".ATM");
    EXPECT_EQ(saved, program_image().substr(0, 17));

    // A name of 63 characters, the most there is room for, loads.
    std::string loaded(63, 'f');
    put_file(dir + "/" + loaded, "\x11\x22");
    put_file(dir + "/" + std::string(63, 'F'), "\x11\x22");
    r = run_script(dir, file_menu_script('2', loaded + "\\r3000\\rx", "mem 3000 2 loaded.bin\n"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(get_file(dir + "/loaded.bin"), "\x11\x22");

    std::string hex_name(63, 'h');
    put_file(dir + "/" + hex_name, ":02300000A9E04D\n:00000001FF\n");
    put_file(dir + "/" + std::string(63, 'H'), ":02300000A9E04D\n:00000001FF\n");
    r = run_script(dir, file_menu_script('3', hex_name + "\\rx", "mem 3000 2 hex.bin\n"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(get_file(dir + "/hex.bin"), "\xA9\xE0");
}

} // namespace
