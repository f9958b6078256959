// The run loop: the host set-up around a run, the instruction loop with its
// function keys, interrupt requests, devices' deadline and debug checks,
// and the host's own turn every few instructions (script steps, pacing, the
// window's quit) folded into one countdown so that the loop pays a single
// counter test beside one combined flag test.
#include "emulator/cpu/run_budget.h"

#include "emulator/cpu/core_dispatch.h"
#include "emulator/cpu/cpu.h"
#include "emulator/cpu/opcode_table.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/cpu/run_services.h"
#include "emulator/cpu/tape_trap.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/fetch_window.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/machine.h"
#include "emulator/machine/machine_clock.h"
#include "emulator/machine/machine_model.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/video.h"
#include "emulator/pc/console.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"

namespace {
// GCC's straight-line vectoriser packs the registers' bytes into one word
// where the loop's paths meet and unpacks them again; without it the
// registers stay in host registers (a third faster).  The opcodes' bodies,
// which the indirect jumps reach, start on 32-byte boundaries: where
// they fall otherwise depends on every change to the code, and on this
// kind of host (AMD family 1Ah) the same loop ran up to 40% slower
// depending on it.
#if defined(__clang__)
#define LOOP_OPTIMIZE
#else
#define LOOP_OPTIMIZE [[gnu::optimize("no-tree-slp-vectorize", "align-labels=32")]]
#endif

// See nmi_left_by_brk.  A program that clears I again has left that state.
static inline bool disk_interrupt_due(uint8_t p) {
    return (irq_lines & IRQ_DISK) && (!(p & FLAG_I) || (nmi_left_by_brk && !nmi_in_service));
}

// On the process-wide record; in the atom model the entry's 7 cycles.
static inline void take_disk_interrupt() {
    if (!(cpu.p & FLAG_I)) nmi_left_by_brk = false;
    nmi_in_service = true;
    enter_interrupt(0xFFFA);
}

// The IRQ line, a level: taken before the next instruction for as long as
// a maskable request is raised and I is clear.  P goes on the stack with B
// clear, which is how the kernel's handler tells an interrupt from a BRK
// (the classic model, whose P holds B as a plain bit, clears it first).
static inline bool irq_due(uint8_t p) { return (irq_lines & IRQ_MASKABLE) && !(p & FLAG_I); }

static inline void take_irq() {
    cpu.p = static_cast<uint8_t>((cpu.p & ~FLAG_B) | FLAG_5);
    enter_interrupt(0xFFFE);
}

void wait_for_release(uint16_t scan_code) {
    while (last_scan_code.load() == scan_code) host_poll_keyboard();
}

// The devices' turn, then the interrupts they and the disk controller
// request, the disk's first.
static inline void attend_machine() {
    if (irq_lines & IRQ_TAPE) tape_trap_attend();
    machine_catch_up();
    if (disk_interrupt_due(cpu.p)) {
        take_disk_interrupt();
        if (debugger_armed) debugger_interrupt_taken(0xFFFA);
    }
    if (irq_due(cpu.p)) {
        take_irq();
        if (debugger_armed) debugger_interrupt_taken(0xFFFE);
    }
}

// The work before an instruction that finds something to do: the host's
// turn, a function key, the devices and interrupts, the debug stops, in the
// order the loop tests them.  Out of line, on the process-wide record.
[[gnu::noinline]] void attend(bool budget_spent) {
    if (budget_spent) host_service();
    if (function_key_pending.load(std::memory_order_relaxed)) dispatch_function_key();
    attend_machine();
    // While the debugger is armed its bit in irq_lines brings the loop here
    // before each instruction; a stop that entered the monitor stands for the halt.
    bool stopped = debugger_armed && debugger_before_instruction();
    if (run_control.debug_enabled) {
        if (!stopped && (cpu.pc == run_control.halt_address || run_control.step_mode)) maintenance_monitor();
        if (run_control.xray_mode) {
            pc_wait_ms(run_control.pause_ms);
            write_trace_line();
        }
    }
}

#if VANDOR_BUILD == 8
void fast_run_keys();
// vandor8's run mode: the host's turn, its own function keys, the devices
// and interrupts; no debug checks.  True when the debugger stops the run.
[[gnu::noinline]] bool attend_fast(bool budget_spent) {
    if (budget_spent) host_service();
    if (function_key_pending.load(std::memory_order_relaxed)) fast_run_keys();
    attend_machine();
    return (irq_lines & IRQ_DEBUGGER) && debugger_before_instruction();
}
#endif

// After the out-of-line work: the deadline the loop tests comes at the
// latest when run_budget instructions have run (each takes a cycle at
// least, so the host's turn is never late), and at once for as long as
// something must be looked at before every instruction: a disk transfer
// or an interrupt request (they wait on I; a device that raises one while
// instructions run asks for attention, machine_clock.h), the debug checks,
// a function key still pending; and for a stop, which the next pass takes
// after one more instruction, as the loop always has.
[[gnu::noinline]] void arm_deadline(bool debug_checks) {
    uint64_t due = cpu_cycles + run_budget;
    if (irq_lines || run_control.stop_requested || (debug_checks && run_control.debug_enabled) ||
        function_key_pending.load(std::memory_order_relaxed))
        due = 0;
    machine_wake_at(due);
}

static_assert([] {
    for (uint8_t cycles : classic_cycles.of) if (cycles == 0) return false;
    for (uint8_t cycles : atom_cycles.of) if (cycles == 0) return false;
    return true;
}(), "arm_deadline counts on every instruction taking a cycle");

// An instruction outside the fetch window (its page is the decoder's, or
// it runs over the window's end): fetched and executed through read_byte,
// on the process-wide record.
[[gnu::noinline]] void checked_instruction() {
    uint8_t opcode = read_byte(cpu.pc);
    cpu.pc = static_cast<uint16_t>(cpu.pc + 1);
    run_control.current_opcode = opcode;
    execute_instruction(opcode);
}

// The address of the instruction in hand, which becomes previous_pc at the
// next; in memory rather than in a host register, which the registers of
// the emulated processor need more.
uint16_t loop_this_pc;

#define LOOP_ATOM 0
#define LOOP_NAME classic_loop
#include "emulator/cpu/instruction_loop.h"
#undef LOOP_ATOM
#undef LOOP_NAME
#define LOOP_ATOM 1
#define LOOP_NAME atom_loop
#include "emulator/cpu/instruction_loop.h"
#undef LOOP_ATOM
#undef LOOP_NAME
}  // namespace

void run_cpu() {
    run_control.previous_pc = 0x00FF;
    rebudget();   // what the host waits for may have changed since the last run
    if (pacing_possible()) restart_pacing();
    if (machine_model == MACHINE_ATOM) atom_loop<false>();
    else classic_loop<false>();
}

void dispatch_function_key() {
    uint16_t scan_code = last_scan_code.load();
    switch (scan_code) {
    case 0x3B:   // F1: help
    case 0x3C:   // F2: File I/O menu
        if (irq_lines & IRQ_DISK) return;
        wait_for_release(scan_code);
        restore_keyboard_handler();
        if (scan_code == 0x3B) help_menu();
        else file_menu();
        install_keyboard_handler();
        last_scan_code.store(0);
        break;
    case 0x3D:   // F3: the other screen
        wait_for_release(scan_code);
        set_screen_mode(screen80_active ? 0 : 1);
        break;
    case 0x3F:   // F5: debug checks on or off
        wait_for_release(scan_code);
        run_control.debug_enabled = !run_control.debug_enabled;
        break;
    case 0x40:   // F6: monitor
        wait_for_release(scan_code);
        maintenance_monitor();
        break;
    case 0x43:   // F9: BREAK; Ctrl as it is at the release decides the start
        wait_for_release(scan_code);
        reset_cpu();
        break;
    default:
        break;
    }
}

void run_emulation() {
    console_window(1, 1, PC_TEXT_COLUMNS, PC_TEXT_ROWS);
    console_clear();
    video_save_text_screen();
    saved_cursor_column = 0;
    saved_cursor_row = 0;
    screen80_active = true;
    write_byte(0xBFFE, 1);
    reset_cpu();
    run_control.stop_requested = false;
    bios_keyboard_flags_417.fetch_and(static_cast<uint8_t>(~0x07));
    bios_keyboard_flags_417.fetch_or(0x40);
    bios_keyboard_flags_418.fetch_and(static_cast<uint8_t>(~0x61));
    install_keyboard_handler();
    last_scan_code.store(0);
    run_cpu();
    restore_keyboard_handler();
    bios_keyboard_flags_417.fetch_and(static_cast<uint8_t>(~0x47));
    bios_keyboard_flags_418.fetch_and(static_cast<uint8_t>(~0x61));
    set_screen_mode(1);
}

void report_invalid_opcode() {
    console_printf("\r\n\nInvalid Opcode (%02X) at address (%04X) (From %04X)\r\n",
                   run_control.current_opcode, static_cast<uint16_t>(cpu.pc - 1),
                   run_control.previous_pc);
    run_control.step_mode = true;
#if VANDOR_BUILD != 8
    run_control.debug_enabled = true;
#endif
    machine_request_attention();   // the monitor before the next instruction
}

void show_debug_status(int mask) {
#if VANDOR_BUILD == 8
    constexpr int first_row = 10;
#else
    constexpr int first_row = 1;
#endif
    struct StatusLine { int bit; const char* label; bool state; };
    const StatusLine lines[] = {
        {1, "Step mode ", run_control.step_mode},
        {2, "Xray mode ", run_control.xray_mode},
        {4, "BreakDetect ", run_control.break_detect},
    };
    int column = console_column();
    int row = console_row();
    for (int i = 0; i < 3; i++) {
        if (!(mask & lines[i].bit)) continue;
        console_goto(60, first_row + i);
        console_printf("%s%s", lines[i].label, lines[i].state ? "ON \r\n" : "OFF\r\n");
    }
    console_goto(column, row);
}

#if VANDOR_BUILD == 8
// The 0.8B build's two run routines, which its monitor calls: run_fast
// without debug checks, run_debug with the trace window, stepping and the
// halt address, returning to the monitor when the run stops.
namespace {
void clear_and_save_text_screen() {
    console_window(1, 1, PC_TEXT_COLUMNS, PC_TEXT_ROWS);
    console_clear();
    video_save_text_screen();
    screen80_active = true;
}

void install_for_run() {
    bios_keyboard_flags_417.fetch_and(static_cast<uint8_t>(~0x07));
    bios_keyboard_flags_417.fetch_or(0x40);
    bios_keyboard_flags_418.fetch_and(static_cast<uint8_t>(~0x61));
    install_keyboard_handler();
    last_scan_code.store(0);
}

void end_of_run() {
    restore_keyboard_handler();
    bios_keyboard_flags_417.fetch_and(static_cast<uint8_t>(~0x47));
    bios_keyboard_flags_418.fetch_and(static_cast<uint8_t>(~0x61));
    set_screen_mode(1);
}

void menu_with_bios_keyboard(bool help) {
    restore_keyboard_handler();
    if (help) help_menu();
    else file_menu();
    install_keyboard_handler();
    last_scan_code.store(0);
}

int trace_column = 1, trace_row = 1;   // the trace window's cursor, kept between lines
// The last instruction run_debug executed, kept from one run to the next:
// the first instruction after a halt came from the one that reached it.
uint16_t last_debug_pc = 0x00FF;

void trace_in_window() {
    bool atom_screen = !screen80_active;
    if (atom_screen) set_screen_mode(1);
    int column = console_column(), row = console_row();
    console_window(1, 17, PC_TEXT_COLUMNS, PC_TEXT_ROWS);
    console_goto(trace_column, trace_row);
    write_trace_line();
    trace_column = console_column();
    trace_row = console_row();
    console_window(1, 1, PC_TEXT_COLUMNS, PC_TEXT_ROWS);
    console_goto(column, row);
    if (atom_screen) set_screen_mode(0);
}

void debug_function_keys() {
    uint16_t scan_code = last_scan_code.load();
    switch (scan_code) {
    case 0x3B:
        wait_for_release(scan_code);
        console_puts("\r\n********** 6502 Emulator in Run mode **********\r\n"
                     "  F2  Disk(ette) I/O Menu\r\n"
                     "  F5  trace\r\n"
                     "  F6  break mode on/off\r\n"
                     "  F7  xray (debug) mode on/off\r\n"
                     "  F8  step mode on/off\r\n"
                     "  F9  Reset processor (BREAK)\r\n");
        show_debug_status(7);
        break;
    case 0x3C:
        if (irq_lines & IRQ_DISK) break;
        wait_for_release(scan_code);
        menu_with_bios_keyboard(false);
        break;
    case 0x3D:
        wait_for_release(scan_code);
        set_screen_mode(screen80_active ? 0 : 1);
        break;
    case 0x40:
        wait_for_release(scan_code);
        run_control.break_detect = !run_control.break_detect;
        show_debug_status(4);
        break;
    case 0x41:
        wait_for_release(scan_code);
        run_control.xray_mode = !run_control.xray_mode;
        show_debug_status(2);
        break;
    case 0x42:
        wait_for_release(scan_code);
        run_control.step_mode = !run_control.step_mode;
        show_debug_status(1);
        break;
    case 0x43:
        wait_for_release(scan_code);
        reset_cpu();
        break;
    default:
        break;
    }
}

void step_wait() {
    uint16_t scan_code;
    while ((scan_code = last_scan_code.load()) != 0x3F && scan_code != 0x01) host_poll_keyboard();
    wait_for_release(scan_code);
    if (scan_code == 0x01) run_control.step_mode = false;
}

// The function keys of a fast run.
void fast_run_keys() {
    uint16_t scan_code = last_scan_code.load();
    if (scan_code == 0x43) {
        wait_for_release(scan_code);
        reset_cpu();
    } else if (scan_code == 0x3D) {
        wait_for_release(scan_code);
        set_screen_mode(screen80_active ? 0 : 1);
    } else if ((scan_code == 0x3C || scan_code == 0x3B) && !(irq_lines & IRQ_DISK)) {
        wait_for_release(scan_code);
        menu_with_bios_keyboard(scan_code == 0x3B);
    }
}

}  // namespace

void run_fast() {
    clear_and_save_text_screen();
    write_byte(0xBFFE, 1);
    run_control.stop_requested = false;
    install_for_run();
    restart_pacing();
    rebudget();
    if (machine_model == MACHINE_ATOM) atom_loop<true>();
    else classic_loop<true>();
    end_of_run();
}

void run_debug() {
    clear_and_save_text_screen();
    set_screen_mode(1);
    write_byte(0xBFFE, 1);
    install_for_run();
    run_control.stop_requested = false;
    trace_column = trace_row = 1;
    restart_pacing();
    rebudget();
    for (;;) {
        if (run_budget-- == 0) host_service();
        debug_function_keys();
        attend_machine();
        if (debugger_armed && debugger_before_instruction()) break;
        run_control.previous_pc = last_debug_pc;
        last_debug_pc = cpu.pc;
        checked_instruction();
        if (run_control.xray_mode) trace_in_window();
        if (run_control.stop_requested || cpu.pc == run_control.halt_address) break;
        if (run_control.step_mode) step_wait();
        if (run_control.pause_ms > 0 && !run_control.step_mode && run_control.xray_mode)
            pc_wait_ms(run_control.pause_ms);
    }
    end_of_run();
}
#endif
