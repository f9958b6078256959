// SIGINT, SIGTERM and SIGHUP end the emulator with its files complete.
#pragma once

// Call first thing in main, before any other thread exists: the signals
// are then blocked everywhere and taken by one thread of their own.
void install_signal_handling();
