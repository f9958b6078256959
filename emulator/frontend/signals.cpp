// Ctrl-C in the terminal, a kill, a closed terminal: the emulator must not
// leave a disk image, the printer output or the debug file short of what
// the Atom wrote.  A thread of its own waits for the signals (blocked in
// every other thread), so that it may use stdio.  With a window it asks the
// session to end as closing the window does, and waits a moment for that;
// otherwise, or when that does not come, it takes each open stream's lock
// (so no write of the emulator is half done), flushes it and leaves.  The
// locks are never given back: the emulator thread stops at its next write.
#include "emulator/frontend/signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "dosnames/whole_file.h"
#include "emulator/machine/disk.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/state/settings.h"

namespace {

sigset_t ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

bool flush_and_hold(FILE* stream) {
    if (!stream) return true;
    flockfile(stream);
    return fflush_unlocked(stream) == 0;
}

[[noreturn]] void flush_everything_and_leave(int signal_number) {
    // The images have no stdio buffer: each command is on disk whole or
    // not at all once the controller has stopped.
    disk_stop_for_exit();
    // Temporary files of writers cut short go; their targets stay as they were.
    whole_file_remove_pending();
    if (!flush_and_hold(settings.printer_stream)) fprintf(stderr, "Printer output not fully written\n");
    if (!flush_and_hold(settings.debug_file)) fprintf(stderr, "Debug file not fully written\n");
    fflush(stderr);
    _exit(128 + signal_number);
}

void wait_for_signals() {
    sigset_t set = ending_signals();
    int signal_number = 0;
    if (sigwait(&set, &signal_number) != 0) return;
    if (host_kind == HOST_WINDOW) {
        host_request_quit();
        // The session closes its files itself and the program returns from
        // main; this thread goes on only if it does not.
        std::this_thread::sleep_for(std::chrono::seconds(3));
    }
    flush_everything_and_leave(signal_number);
}

}  // namespace

void install_signal_handling() {
    sigset_t set = ending_signals();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    std::thread(wait_for_signals).detach();
}
