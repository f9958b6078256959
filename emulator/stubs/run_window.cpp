// Placeholder until the real one lands (emulator/pc/window.cpp): no window,
// the session runs on this thread.
#include "emulator/frontend/startup.h"
#include "emulator/pc/window.h"

int run_window(int argc, char** argv, int, bool) { return emulator_session(argc, argv); }
