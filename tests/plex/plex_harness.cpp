// Scratch directories and the command line around the plex program.
#include "plex_harness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Returns an empty string for a missing file. run_plex relies on this for outputs a run didn't
// produce, and emitted takes an empty object as none written.
std::string read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

namespace {

// Scratch directories are removed when the test program ends.
struct ScratchDirs {
    std::vector<std::string> dirs;
    // The directories stay until then so that a test can still look into r.dir. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    ~ScratchDirs()
    {
        std::error_code ec;
        for (const std::string& d : dirs) std::filesystem::remove_all(d, ec);
    }
} scratch;

} // namespace

static void write_file(const std::string& path, const std::string& text)
{
    // Lets a test name a file in a subdirectory, which is created on the way.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream f(path, std::ios::binary);
    f << text;
}

static PlexRun run_plex(const std::string& args, const std::vector<std::pair<std::string, std::string>>& files,
                        const std::string& env, bool split);

PlexRun plex_raw(const std::string& args, const std::vector<std::pair<std::string, std::string>>& files,
                 const std::string& env)
{
    return run_plex(args, files, env, false);
}

PlexRun plex_streams(const std::string& args, const std::vector<std::pair<std::string, std::string>>& files,
                     const std::string& env)
{
    return run_plex(args, files, env, true);
}

static PlexRun run_plex(const std::string& args, const std::vector<std::pair<std::string, std::string>>& files,
                        const std::string& env, bool split)
{
    char tmpl[] = "/tmp/plex_test_XXXXXX";
    PlexRun r;
    r.dir = mkdtemp(tmpl);
    scratch.dirs.push_back(r.dir);
    for (const auto& f : files) write_file(r.dir + "/" + f.first, f.second);
    // PLEXOPTS and PLEXTABS are removed first so the caller's environment can't change the result;
    // `env` follows and may set either one again.
    std::string cmd = "cd " + r.dir + " && env -u PLEXOPTS -u PLEXTABS " + env + " " BIN_DIR "/plex " + args +
                      (split ? " > out.txt 2> err.txt" : " > out.txt 2>&1");
    int st = system(cmd.c_str());
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = read_file(r.dir + "/out.txt");
    // Without `split` the error text is already in r.out, in the order it was written.
    if (split) r.err = read_file(r.dir + "/err.txt");
    // These fixed names go with the t.asm that plex() writes.
    r.obj = read_file(r.dir + "/t.obj");
    r.lst = read_file(r.dir + "/t.lst");
    return r;
}

PlexRun plex(const std::string& source, const std::string& args,
             const std::vector<std::pair<std::string, std::string>>& files, const std::string& env)
{
    auto all = files;
    // Added last, so the source replaces any t.asm given in `files`.
    all.emplace_back("t.asm", source);
    return plex_raw(args + " t.asm", all, env);
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            // Carriage returns are dropped wherever they stand, so CR LF and LF texts split alike:
            // "a\r\n\nb" gives "a", "" and "b".
            cur += c;
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

std::string intel_bytes(const std::string& obj)
{
    std::string bytes;
    for (const std::string& l : split_lines(obj)) {
        // Eleven characters is the shortest record: colon, count, address, type and checksum. Only
        // type 00 carries data.
        if (l.size() < 11 || l[0] != ':' || l.substr(7, 2) != "00") continue;
        int n = std::stoi(l.substr(1, 2), nullptr, 16);
        // ":020100003E05BA" has count 02, so the pairs at 9 and 11 give "3E 05". The address and
        // checksum are not looked at, so a gap between records doesn't show.
        for (int i = 0; i < n; i++) {
            if (!bytes.empty()) bytes += ' ';
            bytes += l.substr(9 + 2 * static_cast<size_t>(i), 2);
        }
    }
    return bytes;
}

std::vector<std::string> error_lines(const std::string& out)
{
    std::vector<std::string> errs;
    for (const std::string& l : split_lines(out)) {
        // Keeps only the shape that err() builds, so the two must agree; other messages from plex
        // are passed over.
        if (l.rfind("plex: ", 0) != 0) continue;
        if (l.find(" Line ") == std::string::npos) continue;
        errs.push_back(l);
    }
    return errs;
}

std::string long_label_value(const std::string& lst, const std::string& name)
{
    for (const std::string& l : split_lines(lst)) {
        size_t sp = l.find(' ');
        // The value ends at the first space and the label starts 12 columns after that space: with
        // a four-digit value, at index 16.
        if (sp == std::string::npos || l.size() < sp + 12) continue;
        std::string label = l.substr(sp + 12);
        while (!label.empty() && label.back() == ' ') label.pop_back();
        if (label == name) return l.substr(0, sp);
    }
    return "-1";
}

std::string err(const std::string& message, const std::string& detail, int line, const std::string& file)
{
    char number[16];
    snprintf(number, sizeof number, "%04d", line);
    // An empty detail leaves two spaces before "Line", and the comparison needs both.
    std::string s = "plex: " + message + " " + (detail.empty() ? "" : "(" + detail + ")") + " Line " + number;
    if (!file.empty()) s += " in " + file;
    return s;
}

std::string hex_table_bytes(const std::string& lst, size_t n)
{
    std::string bytes;
    size_t count = 0;
    bool in_table = false;
    for (const std::string& l : split_lines(lst)) {
        if (l.rfind("ADDR  00 01", 0) == 0) {
            in_table = true;
            continue;
        }
        if (!in_table || (!l.empty() && l[0] == '-')) continue;
        if (l.size() < 6 || l[4] != ' ') break;   // the blank line after the table
        // Bytes start at index 6 and take three columns each, so "0100  3E 05" gives 3E and then
        // 05. The count runs on across rows until `n` is reached.
        for (size_t at = 6; at + 2 <= l.size() && count < n; at += 3, count++) {
            if (!bytes.empty()) bytes += ' ';
            bytes += l.substr(at, 2);
        }
    }
    return bytes;
}

std::string emitted(const PlexRun& r, const std::string& expected)
{
    if (r.status == 0) return intel_bytes(r.obj);
    // This sentence can't equal a list of bytes, so a test comparing the result fails and shows
    // the reason.
    if (!r.obj.empty()) return "(an object was written by a run with errors)";
    // `expected` only tells how many bytes to read: "3E 05 C9" has 8 characters, and (8 + 1) / 3
    // is 3.
    return hex_table_bytes(r.lst, expected.empty() ? 0 : (expected.size() + 1) / 3);
}
