// cpu_vectors --cpu r65c02|nmos6502 [--machine atom|classic] [--json] FILE.json...
// The two processors are the same core sources compiled twice with the same
// names, so each has its own runner beside this program; this one picks the
// runner for --cpu and hands it the remaining arguments.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    const char* cpu_name = nullptr;
    std::vector<char*> runner_args(1);
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--cpu") == 0 && i + 1 < argc)
            cpu_name = argv[++i];
        else
            runner_args.push_back(argv[i]);
    }
    if (!cpu_name || (std::strcmp(cpu_name, "r65c02") != 0 && std::strcmp(cpu_name, "nmos6502") != 0)) {
        std::fprintf(stderr, "usage: cpu_vectors --cpu r65c02|nmos6502 [--machine atom|classic] [--json] FILE.json...\n");
        return 2;
    }

    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::perror("cpu_vectors: /proc/self/exe");
        return 2;
    }
    self[length] = '\0';
    std::string runner(self);
    runner.erase(runner.find_last_of('/') + 1);
    runner += "cpu_vectors_";
    runner += cpu_name;

    runner_args[0] = runner.data();
    runner_args.push_back(nullptr);
    execv(runner.c_str(), runner_args.data());
    std::fprintf(stderr, "cpu_vectors: cannot run %s\n", runner.c_str());
    return 2;
}
