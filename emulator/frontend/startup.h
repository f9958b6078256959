// The emulator program from its command line to its end.
#pragma once

// Start-up, the run and shut-down; returns the exit status.  Runs on the
// emulator thread when there is a window, on the only thread when headless.
int emulator_session(int argc, char** argv);
