// Scratch directories, files and program runs for the fault tests.
#include "fault_harness.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string scratch_dir()
{
    // mkdtemp writes the unique name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/vandor_faults_XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

void put_file(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// A file that cannot be opened reads as an empty string, just like an empty one.
std::string get_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

ProgramRun run_in(const std::string& dir, const std::string& command_line, const std::string& env)
{
    std::string out = dir + "/.out";
    // PLEXOPTS and PLEXTABS from the caller's environment are dropped first, so only those given
    // in env count.
    std::string cmd = "cd '" + dir + "' && env -u PLEXOPTS -u PLEXTABS " + env + " " + command_line + " > '" + out +
                      "' 2>&1 < /dev/null";
    int st = system(cmd.c_str());
    ProgramRun r;
    // A program killed by signal 11 gives 139, whether the shell reports it as an exit status or
    // dies of it.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = get_file(out);
    return r;
}

long open_file_limit()
{
    struct rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    return static_cast<long>(limit.rlim_cur);
}
