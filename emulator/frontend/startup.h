// The emulator program from its command line to its end.
#pragma once
// emulator_session(argc, argv): start-up, the run and shut-down; returns
// the exit status.  Runs on the emulator thread when there is a window, on
// the only thread when headless.  Declared where the window that starts it
// can see it.
#include "emulator/pc/host_services.h"
