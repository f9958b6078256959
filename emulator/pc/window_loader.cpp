// Loads the window module (window.cpp and the SDL files it is built from)
// when a window opens.  Leaves out any search path: the module is the one
// built with this program, in the same directory in the build tree and in
// lib/vandor once installed.  Linking SDL2 into the
// program itself would load it and some fifty libraries on every start.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "emulator/pc/program_name.h"
#include "emulator/pc/window.h"

static std::string module_path() {
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) return PROGRAM_NAME "-window.so";
    std::string path(program, size_t(length));
    const std::string directory = path.substr(0, path.rfind('/') + 1);
    const std::string beside = directory + PROGRAM_NAME "-window.so";
#ifdef VANDOR_MODULE_FROM_BIN
    const std::string installed = directory + VANDOR_MODULE_FROM_BIN "/" PROGRAM_NAME "-window.so";
    if (access(beside.c_str(), F_OK) != 0 && access(installed.c_str(), F_OK) == 0) return installed;
#endif
    return beside;
}

int window_run(int argc, char** argv, int scale, bool full_screen) {
    const std::string path = module_path();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, PROGRAM_NAME ": cannot load the window module %s: %s\n", path.c_str(), dlerror());
        return 1;
    }
    using Entry = int (*)(int, char**, int, bool);
    const auto entry = reinterpret_cast<Entry>(dlsym(module, WINDOW_ENTRY));
    if (!entry) {
        fprintf(stderr, PROGRAM_NAME ": %s has no window: %s\n", path.c_str(), dlerror());
        return 1;
    }
    // The module stays loaded: the emulator's thread may still be in it
    // when the process ends.
    return entry(argc, argv, scale, full_screen);
}
