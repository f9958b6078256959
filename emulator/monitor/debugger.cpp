// The debugger's checks between instructions, its temporary stops (step
// over, step out, run to), the catch of BRK and interrupts, the history
// ring and the script's run-until.  Everything here runs only while
// debugger_armed is set; the run loop is unchanged otherwise.
#include "emulator/monitor/debugger.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "dosnames/whole_file.h"
#include "emulator/cpu/cpu.h"
#include "emulator/cpu/opcode_table.h"
#include "emulator/cpu/run_budget.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/machine/machine.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/video.h"
#include "emulator/monitor/breakpoints.h"
#include "emulator/monitor/monitor.h"
#include "emulator/monitor/save_state.h"
#include "emulator/cpu/symbols.h"
#include "emulator/pc/console.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"

bool debugger_armed;

namespace {
constexpr uint8_t OP_BRK = 0x00, OP_JSR = 0x20, OP_RTI = 0x40, OP_RTS = 0x60;
constexpr int TEXT_CHECK_INTERVAL = 1024;   // instructions between looks at the screens

enum StepKind : uint8_t { STEP_NONE, STEP_OVER, STEP_OUT, STEP_TO };

struct Debugger {
    StepKind step;
    uint16_t step_address;     // STEP_OVER: return address; STEP_TO: target
    uint8_t step_sp;           // STEP_OVER, STEP_OUT: the stack level to come back to
    bool stop_next;            // STEP_OUT: the RTS has run, stop before the next instruction
    bool catch_brk, catch_interrupt;
    bool interrupt_pending;
    uint16_t interrupt_vector, interrupt_from;
    bool watching;             // any watch range set
    bool state_pending;        // a staged save state waits for the run
    bool per_instruction_work; // steps, catches, the history, zero-page reads or an until
    bool resuming;             // vandor8: the run starts on the instruction its monitor stood before
    char last_stop[160];
    bool report_pending;       // vandor8: the monitor prints last_stop
    // Script runs
    UntilKind until;
    uint16_t until_pc;
    Condition until_condition;
    std::string until_text;
    bool until_met;
    int text_countdown;
    // History
    int history_size;
    int history_next, history_count;
    uint16_t previous_pc;      // PC of the instruction before this one, for interrupt reports
};
Debugger dbg;
HistoryEntry history[HISTORY_MAX];

// Pages 0 and 1: see scan_low_writes below.
uint8_t low_copy[0x200];
bool low_writes, low_reads;

void update_armed() {
    dbg.per_instruction_work = dbg.step != STEP_NONE || dbg.stop_next || dbg.catch_brk ||
                               dbg.history_size > 0 || dbg.until != UNTIL_NONE || low_reads;
    bool armed = dbg.state_pending || dbg.step != STEP_NONE || dbg.stop_next || dbg.catch_brk || dbg.catch_interrupt ||
                 dbg.watching || dbg.history_size > 0 || dbg.until != UNTIL_NONE;
    for (int i = 0; !armed && i < BREAKPOINT_MAX; i++) armed = breakpoints[i].used && breakpoints[i].enabled;
    debugger_armed = armed;
    // The run loop's one test before each instruction looks at irq_lines.
    if (armed) irq_lines |= IRQ_DEBUGGER;
    else irq_lines &= static_cast<uint8_t>(~IRQ_DEBUGGER);
}

bool script_host() { return host_kind == HOST_SCRIPT; }
void sync_low_pages();

// The run-until is met before this instruction: the script takes its turn
// now, so what it looks at is the machine as it stands here.
void script_turn() {
    rebudget();
    if (!script_ended() && script_wait_left() == 0) script_wait_over();
    rebudget();
    sync_low_pages();   // the script's own changes are nobody's write
}

char atom_text_char(uint8_t code) {
    if (code & 0x40) return '#';
    code &= 0x3F;
    return static_cast<char>(code < 0x20 ? code + 0x40 : code);
}

bool screens_show(const std::string& text) {
    if (text.empty()) return true;
    const uint8_t* cells = pc_video.mode == 4 ? saved_text_screen : pc_video.ram;
    for (int row = 0; row < PC_TEXT_ROWS; row++) {
        char line[PC_TEXT_COLUMNS + 1];
        for (int column = 0; column < PC_TEXT_COLUMNS; column++)
            line[column] = static_cast<char>(cells[(row * PC_TEXT_COLUMNS + column) * 2]);
        line[PC_TEXT_COLUMNS] = '\0';
        if (std::strstr(line, text.c_str())) return true;
    }
    for (int row = 0; row < 16; row++) {
        char line[33];
        for (int column = 0; column < 32; column++) line[column] = atom_text_char(atom_memory[0x8000 + row * 32 + column]);
        line[32] = '\0';
        if (std::strstr(line, text.c_str())) return true;
    }
    return false;
}

void name_suffix(char* text, size_t size, uint16_t address) {
    const char* name = symbol_at(address);
    if (name) std::snprintf(text, size, " %s", name);
    else text[0] = '\0';
}

// A stop: in a script the pending run-until ends, elsewhere the monitor is
// entered (vandor) or the run returns to it (vandor8).
bool stop(bool is_breakpoint) {
    dbg.step = STEP_NONE;
    dbg.stop_next = false;
    update_armed();
    // A script's run-until: a breakpoint ends `until break`; while another
    // kind of until runs, stops are only counted.
    if (script_host() && dbg.until != UNTIL_NONE) {
        if (dbg.until == UNTIL_BREAK && is_breakpoint && !dbg.until_met) {
            dbg.until_met = true;
            script_turn();
        }
        return false;
    }
#if VANDOR_BUILD == 8
    dbg.report_pending = true;
    return true;
#else
    if (dbg.last_stop[0]) console_printf("\r\n%s\r\n", dbg.last_stop);
    run_control.step_mode = false;
    maintenance_monitor();
    return true;
#endif
}

bool check_watch_hits() {
    int count = watch_hit_count;
    watch_hit_count = 0;
    for (int i = 0; i < count; i++) {
        const WatchHit& hit = watch_hits[i];
        Breakpoint& b = breakpoints[hit.id - 1];
        if (!b.used || !b.enabled || !conditions_hold(b)) continue;
        if (++b.hits < b.stop_from) continue;
        char name[64];
        name_suffix(name, sizeof name, hit.address);
        std::snprintf(dbg.last_stop, sizeof dbg.last_stop, "Watchpoint %d: %04X %s %02X %s %04X%s", hit.id, hit.pc,
                      hit.write ? "wrote" : "read", hit.value, hit.write ? "to" : "from", hit.address, name);
        return true;
    }
    return false;
}

bool check_exec_breakpoints() {
    uint16_t pc = cpu.pc;
    if (!(exec_break_bits[pc >> 3] & (1 << (pc & 7)))) return false;
    for (int i = 0; i < BREAKPOINT_MAX; i++) {
        Breakpoint& b = breakpoints[i];
        if (!b.used || !b.enabled || b.kind != BREAK_EXEC || b.first != pc || !conditions_hold(b)) continue;
        if (++b.hits < b.stop_from) continue;
        char name[64];
        name_suffix(name, sizeof name, pc);
        std::snprintf(dbg.last_stop, sizeof dbg.last_stop, "Breakpoint %d at %04X%s, hit %u", i + 1, pc, name,
                      static_cast<unsigned>(b.hits));
        return true;
    }
    return false;
}

// The temporary stops of the step commands, before the instruction at PC.
bool check_steps(uint8_t opcode) {
    if (dbg.stop_next) {
        dbg.last_stop[0] = '\0';
        return true;
    }
    switch (dbg.step) {
    case STEP_OVER:
        if (cpu.pc == dbg.step_address && cpu.sp >= dbg.step_sp) {
            dbg.last_stop[0] = '\0';
            return true;
        }
        return false;
    case STEP_OUT:
        // The RTS (or RTI) that leaves the routine: the stack is back at the
        // level the step began with, or above it.
        if ((opcode == OP_RTS || opcode == OP_RTI) && cpu.sp >= dbg.step_sp) {
            dbg.step = STEP_NONE;
            dbg.stop_next = true;
        }
        return false;
    case STEP_TO:
        if (cpu.pc == dbg.step_address) {
            dbg.last_stop[0] = '\0';
            return true;
        }
        return false;
    default:
        return false;
    }
}

void check_until() {
    if (dbg.until_met) return;
    bool met = false;
    switch (dbg.until) {
    case UNTIL_PC: met = cpu.pc == dbg.until_pc; break;
    case UNTIL_CONDITION: met = condition_holds(dbg.until_condition); break;
    case UNTIL_TEXT:
        if (--dbg.text_countdown <= 0) {
            dbg.text_countdown = TEXT_CHECK_INTERVAL;
            met = screens_show(dbg.until_text);
        }
        break;
    default: break;
    }
    if (met) {
        dbg.until_met = true;
        if (script_host()) script_turn();
    }
}

void record_history(uint8_t opcode) {
    HistoryEntry& e = history[dbg.history_next];
    e = {cpu.pc, opcode, cpu.a, cpu.x, cpu.y, cpu.sp, cpu.p};
    dbg.history_next = dbg.history_next + 1 == dbg.history_size ? 0 : dbg.history_next + 1;
    if (dbg.history_count < dbg.history_size) dbg.history_count++;
}

WatchRange watch_list[WATCH_RANGE_MAX];
int watch_count;

// Pages 0 and 1 (zero page, stack) never reach the decoder (memory.h), so
// the debugger watches them itself while a watch or the writer tracking
// covers them: writes by comparing the pages with a copy after each
// instruction (a write of the value already there is not seen), reads by
// the addressing mode of the instruction about to run.

enum Mode : uint8_t { M_IMP, M_INV, M_ACC, M_IMM, M_ZP, M_ZPX, M_ZPY, M_ABS, M_ABX, M_ABY, M_IZX, M_IZY,
                      M_IZP, M_IND, M_IAX, M_REL, M_ZPR };
struct Row { const char* mnemonic; Mode mode; };
#define INSTRUCTION(op, mnemonic, mode, nmos, body) {mnemonic, M_##mode},
const Row rows[256] = {
#include "emulator/cpu/core_instructions.h"
};
#undef INSTRUCTION

void sync_low_pages() {
    if (low_writes) std::memcpy(low_copy, atom_memory, sizeof low_copy);
}

void scan_low_writes() {
    for (int block = 0; block < 0x200; block += 64) {
        if (std::memcmp(low_copy + block, atom_memory + block, 64) == 0) continue;
        for (int a = block; a < block + 64; a++) {
            if (low_copy[a] == atom_memory[a]) continue;
            low_copy[a] = atom_memory[a];
            watch_write(static_cast<uint16_t>(a), atom_memory[a]);   // watch_instruction_pc: the one that ran
        }
    }
}

void low_read(unsigned address) {
    if (address < 0x200) watch_read(static_cast<uint16_t>(address), atom_memory[address]);
}

// The reads in pages 0 and 1 that the instruction at PC is about to make.
void scan_low_reads() {
    uint8_t opcode = memory_peek(cpu.pc);
    const Row& row = rows[opcode];
    uint8_t b1 = memory_peek(static_cast<uint16_t>(cpu.pc + 1));
    unsigned word = b1 | unsigned(memory_peek(static_cast<uint16_t>(cpu.pc + 2))) << 8;
    bool store = row.mnemonic[0] == 'S' && row.mnemonic[1] == 'T';   // STA STX STY STZ write only
    bool jump = row.mnemonic[0] == 'J';
    auto pointer = [](unsigned at) {
        low_read(at & 0xFF);
        low_read((at + 1) & 0xFF);
        return unsigned(atom_memory[at & 0xFF] | atom_memory[(at + 1) & 0xFF] << 8);
    };
    unsigned target = 0x10000;
    switch (row.mode) {
    case M_ZP: case M_ZPR: target = b1; break;
    case M_ZPX: target = (b1 + cpu.x) & 0xFF; break;
    case M_ZPY: target = (b1 + cpu.y) & 0xFF; break;
    case M_ABS: if (!jump) target = word; break;
    case M_ABX: target = (word + cpu.x) & 0xFFFF; break;
    case M_ABY: target = (word + cpu.y) & 0xFFFF; break;
    case M_IZX: target = pointer(b1 + cpu.x); break;
    case M_IZY: target = (pointer(b1) + cpu.y) & 0xFFFF; break;
    case M_IZP: target = pointer(b1); break;
    case M_IND: case M_IAX: break;   // the pointer is read from outside pages 0 and 1 but rarely
    default: break;
    }
    if (!store && target < 0x200) low_read(target);
    // Pulls read the stack.
    unsigned sp = cpu.sp;
    int pulls = 0;
    switch (opcode) {
    case 0x68: case 0x28: case 0xFA: case 0x7A: pulls = 1; break;   // PLA PLP PLX PLY
    case 0x60: pulls = 2; break;                                       // RTS
    case 0x40: pulls = 3; break;                                       // RTI
    default: break;
    }
#if VANDOR_BUILD == 8
    if (opcode == 0xFA || opcode == 0x7A) pulls = 0;   // NOPs on the NMOS part
#endif
    for (int i = 1; i <= pulls; i++) low_read(0x100 + ((sp + i) & 0xFF));
}

void apply_watches() {
    bool tracking = dbg.history_size > 0;
    watch_set(watch_list, watch_count, tracking);
    dbg.watching = watch_count > 0;
    bool was_writes = low_writes;
    low_writes = tracking;
    low_reads = false;
    for (int i = 0; i < watch_count; i++) {
        if (watch_list[i].first >= 0x200) continue;
        if (watch_list[i].kinds & WATCH_WRITE) low_writes = true;
        if (watch_list[i].kinds & WATCH_READ) low_reads = true;
    }
    if (low_writes && !was_writes) sync_low_pages();
    update_armed();
}
}  // namespace

// The opcode at PC as the processor will fetch it, without side effects.
inline uint8_t opcode_at(uint16_t pc) {
    return (plain_pages[pc >> 8] & PAGE_READ_PLAIN) ? atom_memory[pc] : memory_peek(pc);
}

[[gnu::noinline]] static bool before_instruction_slow() {
    if (dbg.state_pending) {
        dbg.state_pending = false;
        state_apply_staged();
        update_armed();
        sync_low_pages();
    }
    if (low_writes) scan_low_writes();
    bool stopped = false;
    // The instruction the monitor stood before runs without a second stop.
    bool resuming = dbg.resuming;
    dbg.resuming = false;
    if (!resuming) {
        if (dbg.interrupt_pending) {
            dbg.interrupt_pending = false;
            std::snprintf(dbg.last_stop, sizeof dbg.last_stop, "Interrupt through %04X to %04X (from %04X)",
                          dbg.interrupt_vector, cpu.pc, dbg.interrupt_from);
            stopped = stop(false);
        }
        if (!stopped && watch_hit_count > 0 && check_watch_hits()) stopped = stop(true);
        if (!stopped && (exec_break_bits[cpu.pc >> 3] & (1 << (cpu.pc & 7))) && check_exec_breakpoints())
            stopped = stop(true);
    }
    // Breakpoints and watchpoints alone need no more than that.
    if (dbg.per_instruction_work) {
        uint8_t opcode = opcode_at(cpu.pc);
        if (!stopped && !resuming && dbg.catch_brk && opcode == OP_BRK) {
            char name[64];
            name_suffix(name, sizeof name, cpu.pc);
            std::snprintf(dbg.last_stop, sizeof dbg.last_stop, "BRK at %04X%s", cpu.pc, name);
            stopped = stop(false);
        }
        if (!stopped && !resuming && check_steps(opcode)) stopped = stop(false);
        if (resuming) check_steps(opcode);   // a step out that starts on its RTS
        if (dbg.until != UNTIL_NONE) check_until();
        // The monitor may have changed the registers: record what executes.
        opcode = opcode_at(cpu.pc);
        // vandor8's run returns to its monitor before this instruction runs.
        bool runs_now = !(stopped && VANDOR_BUILD == 8);
        if (dbg.history_size > 0 && runs_now) record_history(opcode);
        if (low_reads && runs_now) {
            watch_instruction_pc = cpu.pc;
            scan_low_reads();
        }
    }
    watch_instruction_pc = cpu.pc;
    // What the monitor changed meanwhile is nobody's write.
    if (stopped) sync_low_pages();
    dbg.previous_pc = cpu.pc;
    return stopped;
}

// The common case first: breakpoints and watchpoints set, none of them here.
bool debugger_before_instruction() {
    uint16_t pc = cpu.pc;
    if ((dbg.state_pending | low_writes | dbg.resuming | dbg.interrupt_pending | dbg.per_instruction_work) ||
        watch_hit_count > 0 || (exec_break_bits[pc >> 3] & (1 << (pc & 7))))
        return before_instruction_slow();
    watch_instruction_pc = pc;
    dbg.previous_pc = pc;
    return false;
}

void debugger_resume() { dbg.resuming = debugger_armed; }

void debugger_take_staged_state() {
    dbg.state_pending = true;
    update_armed();
}

void debugger_interrupt_taken(uint16_t vector) {
    if (!dbg.catch_interrupt) return;
    dbg.interrupt_pending = true;
    dbg.interrupt_vector = vector;
    dbg.interrupt_from = dbg.previous_pc;
}

bool debugger_report_stop() {
    if (!dbg.report_pending) return false;
    dbg.report_pending = false;
    if (dbg.last_stop[0]) console_printf("\r\n%s\r\n", dbg.last_stop);
    return true;
}

void debugger_reset() {
    for (Breakpoint& b : breakpoints) b = Breakpoint{};
    dbg = Debugger{};
    watch_count = 0;
    watch_hit_count = 0;
    breakpoints_changed();
}

void debugger_step_over() {
    uint8_t opcode = memory_peek(cpu.pc);
    if (opcode == OP_JSR) {
        dbg.step = STEP_OVER;
        dbg.step_address = static_cast<uint16_t>(cpu.pc + 3);
        dbg.step_sp = cpu.sp;
    } else {
        // The monitor stands before this instruction, whose checks are
        // done: the next check is the one after it.
        dbg.stop_next = true;
    }
    update_armed();
}

void debugger_step_out() {
    uint8_t opcode = memory_peek(cpu.pc);
    if (opcode == OP_RTS || opcode == OP_RTI) {
        dbg.stop_next = true;   // this is the return already
    } else {
        dbg.step = STEP_OUT;
        dbg.step_sp = cpu.sp;
    }
    update_armed();
}

void debugger_run_to(uint16_t address) {
    dbg.step = STEP_TO;
    dbg.step_address = address;
    update_armed();
}

void debugger_set_catch(bool brk, bool interrupt) {
    dbg.catch_brk = brk;
    dbg.catch_interrupt = interrupt;
    update_armed();
}

bool debugger_catches_brk() { return dbg.catch_brk; }
bool debugger_catches_interrupts() { return dbg.catch_interrupt; }

void history_set_size(int size) {
    if (size < 0) size = 0;
    if (size > HISTORY_MAX) size = HISTORY_MAX;
    dbg.history_size = size;
    dbg.history_next = dbg.history_count = 0;
    apply_watches();
}

int history_size() { return dbg.history_size; }
int history_count() { return dbg.history_count; }

const HistoryEntry& history_entry(int i) {
    int at = dbg.history_next - 1 - i;
    if (at < 0) at += dbg.history_size;
    return history[at];
}

void history_format(const HistoryEntry& e, char* text, size_t size) {
    const OpcodeInfo& row = opcode_table[e.opcode];
    int length = std::snprintf(text, size, "%04X %02X A:%02X X:%02X Y:%02X SP:%02X P:%02X ", e.pc, e.opcode, e.a, e.x,
                               e.y, e.sp, e.p);
    // The mnemonic alone: the operand bytes may have changed since.
    const char* format = row.format;
    int mnemonic = 0;
    while (format[mnemonic] && format[mnemonic] != ' ') mnemonic++;
    if (length >= 0 && static_cast<size_t>(length) < size)
        length += std::snprintf(text + length, size - static_cast<size_t>(length), "%.*s", mnemonic, format);
    if (const char* name = symbol_at(e.pc))
        if (length >= 0 && static_cast<size_t>(length) < size)
            std::snprintf(text + length, size - static_cast<size_t>(length), "  %s", name);
}

bool history_dump(const char* path, char* error, size_t error_size) {
    // Through a temporary file of its own beside the target (whole_file.h).
    std::string text;
    for (int i = dbg.history_count - 1; i >= 0; i--) {
        char line[128];
        history_format(history_entry(i), line, sizeof line);
        text += line;
        text += '\n';
    }
    bool ok = whole_file_write(path, text.data(), text.size());
    if (!ok) std::snprintf(error, error_size, "%s: %s", path, std::strerror(errno));
    return ok;
}

void debugger_until_break() {
    dbg.until = UNTIL_BREAK;
    dbg.until_met = false;
    update_armed();
}

void debugger_until_pc(uint16_t address) {
    dbg.until = UNTIL_PC;
    dbg.until_pc = address;
    dbg.until_met = false;
    update_armed();
}

void debugger_until_text(const char* text) {
    dbg.until = UNTIL_TEXT;
    dbg.until_text = text;
    dbg.until_met = screens_show(dbg.until_text);
    dbg.text_countdown = TEXT_CHECK_INTERVAL;
    update_armed();
}

void debugger_until_condition(const char* text) {
    dbg.until = UNTIL_CONDITION;
    condition_parse(text, &dbg.until_condition);
    dbg.until_met = false;
    update_armed();
}

bool debugger_until_met() { return dbg.until_met; }

void debugger_until_clear() {
    dbg.until = UNTIL_NONE;
    dbg.until_met = false;
    update_armed();
}

const char* debugger_last_stop() { return dbg.last_stop; }

void debugger_set_watches(const WatchRange* ranges, int count) {
    watch_count = count;
    std::memcpy(watch_list, ranges, sizeof(WatchRange) * static_cast<size_t>(count));
    apply_watches();
}
