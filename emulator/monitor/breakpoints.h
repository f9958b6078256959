// Breakpoints and watchpoints: a fixed table of numbered entries, each an
// address or range, a kind, up to four conditions and a hit count.  The
// debugger (debugger.h) tests them; this file only keeps and describes them.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int BREAKPOINT_MAX = 256;
constexpr int CONDITION_MAX = 4;

enum BreakKind : uint8_t { BREAK_EXEC, BREAK_READ, BREAK_WRITE, BREAK_ACCESS };

// A test of a register, a flag or a memory byte: A=41, X>10, [0200]=FF, C=1.
struct Condition {
    uint8_t what;      // CONDITION_* below
    uint8_t op;        // OP_* below
    uint16_t address;  // memory byte for CONDITION_MEMORY, flag bit for CONDITION_FLAG
    uint16_t value;
};
enum : uint8_t { CONDITION_A, CONDITION_X, CONDITION_Y, CONDITION_SP, CONDITION_P, CONDITION_PC,
                 CONDITION_FLAG, CONDITION_MEMORY };
enum : uint8_t { OP_EQ, OP_NE, OP_LT, OP_GT, OP_LE, OP_GE };

struct Breakpoint {
    bool used, enabled;
    BreakKind kind;
    uint16_t first, last;          // inclusive; first == last for an execution breakpoint
    Condition conditions[CONDITION_MAX];
    uint8_t condition_count;
    uint32_t stop_from;            // stop on this hit and every later one (1: every hit)
    uint32_t hits;                 // times reached with its conditions true
};
extern Breakpoint breakpoints[BREAKPOINT_MAX];   // number n is breakpoints[n - 1]
extern uint8_t exec_break_bits[0x10000 / 8];     // an enabled execution breakpoint at the address

// "ADDR[-END] [COND...] [#N]" with ADDR a label or hex: the number of the
// new entry, or 0 with `error` set.
int breakpoint_define(BreakKind kind, const char* text, char* error, size_t error_size);
// n = 0: every entry.  false when there is no entry n.
bool breakpoint_delete(int n);
bool breakpoint_enable(int n, bool enabled);
int breakpoint_count();
bool condition_parse(const char* text, Condition* condition);
bool condition_holds(const Condition& condition);
bool conditions_hold(const Breakpoint& b);
// One line describing entry n, without line end ("1  exec 2A8D MORSE  A=41  hits 3").
void breakpoint_describe(int n, char* text, size_t size);
// Bring exec_break_bits and the machine's watch list in line with the table.
void breakpoints_changed();
