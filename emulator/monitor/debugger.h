// The debugger's work between instructions: breakpoints and watchpoints,
// the stops of step over, step out and run to, the catch of BRK and of
// interrupts, the instruction history and the script's run-until.  While
// nothing of that is set, debugger_armed is clear and the run loop never
// calls in here (while armed, IRQ_DEBUGGER in irq_lines brings it here
// before every instruction).
#pragma once
#include <cstddef>
#include <cstdint>

#include "emulator/cpu/run_services.h"
#include "emulator/machine/watch.h"

// debugger_armed, debugger_before_instruction and debugger_interrupt_taken
// are the run loop's (run_services.h).  vandor8's monitor calls
// debugger_report_stop when its run returns.
// vandor8: true when the run that returned was stopped by the debugger.
bool debugger_report_stop();
// vandor8's monitor starts a run on the instruction it stood before: that
// instruction runs without stopping again.
void debugger_resume();
// A state staged by state_stage is taken over before the next instruction.
void debugger_take_staged_state();
// Everything off and forgotten (tests, and a new session).
void debugger_reset();

// Stops for the monitor's step commands (from the PC as it is now).
void debugger_step_over();
void debugger_step_out();
void debugger_run_to(uint16_t address);
void debugger_set_catch(bool brk, bool interrupt);
bool debugger_catches_brk();
bool debugger_catches_interrupts();

// The history of executed instructions (and the writer of each byte).
constexpr int HISTORY_MAX = 1 << 20;
constexpr int HISTORY_DEFAULT = 4096;
struct HistoryEntry {
    uint16_t pc;
    uint8_t opcode, a, x, y, sp, p;
};
// size 0: recording off.  Recording on also tracks the writer of each byte.
void history_set_size(int size);
int history_size();
int history_count();
// i = 0 is the latest instruction.
const HistoryEntry& history_entry(int i);
void history_format(const HistoryEntry& e, char* text, size_t size);
bool history_dump(const char* path, char* error, size_t error_size);

// Script runs: stop at whichever of these comes first, no monitor entered.
enum UntilKind : uint8_t { UNTIL_NONE, UNTIL_BREAK, UNTIL_PC, UNTIL_TEXT, UNTIL_CONDITION };
struct UntilCondition;
void debugger_until_break();
void debugger_until_pc(uint16_t address);
void debugger_until_text(const char* text);
void debugger_until_condition(const char* text);   // already checked by condition_parse
bool debugger_until_met();
void debugger_until_clear();
// The last stop's line ("Breakpoint 1 at 2A8D MORSE"), empty when none.
const char* debugger_last_stop();

// The watch list of the machine, from breakpoints_changed.
void debugger_set_watches(const WatchRange* ranges, int count);
