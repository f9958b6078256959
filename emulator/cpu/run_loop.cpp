// The run loop: the host set-up around a run, the instruction loop with its
// function keys, disk interrupt request and debug checks, and the host's
// own turn every few instructions (script steps, pacing, the window's quit)
// folded into one countdown so that the loop pays a single counter test.
#include "emulator/cpu/run_budget.h"

#include "emulator/cpu/core_dispatch.h"
#include "emulator/cpu/cpu.h"
#include "emulator/cpu/opcode_table.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/cpu/run_services.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/machine.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/video.h"
#include "emulator/pc/console.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"

namespace {
// Base cycle counts; page crossings and taken branches are not added, which
// keeps pacing within a few per cent of the real machine.
#if VANDOR_BUILD == 8
const uint8_t cycle_table[256] = {
    7,6,2,8,3,3,5,5,3,2,2,2,4,4,6,6, 2,5,2,8,4,4,6,6,2,4,2,7,4,4,7,7,
    6,6,2,8,3,3,5,5,4,2,2,2,4,4,6,6, 2,5,2,8,4,4,6,6,2,4,2,7,4,4,7,7,
    6,6,2,8,3,3,5,5,3,2,2,2,3,4,6,6, 2,5,2,8,4,4,6,6,2,4,2,7,4,4,7,7,
    6,6,2,8,3,3,5,5,4,2,2,2,5,4,6,6, 2,5,2,8,4,4,6,6,2,4,2,7,4,4,7,7,
    2,6,2,6,3,3,3,3,2,2,2,2,4,4,4,4, 2,6,2,6,4,4,4,4,2,5,2,5,5,5,5,5,
    2,6,2,6,3,3,3,3,2,2,2,2,4,4,4,4, 2,5,2,5,4,4,4,4,2,4,2,4,4,4,4,4,
    2,6,2,8,3,3,5,5,2,2,2,2,4,4,6,6, 2,5,2,8,4,4,6,6,2,4,2,7,4,4,7,7,
    2,6,2,8,3,3,5,5,2,2,2,2,4,4,6,6, 2,5,2,8,4,4,6,6,2,4,2,7,4,4,7,7,
};
#else
const uint8_t cycle_table[256] = {
    7,6,2,1,5,3,5,5,3,2,2,1,6,4,6,5, 2,5,5,1,5,4,6,5,2,4,2,1,6,4,6,5,
    6,6,2,1,3,3,5,5,4,2,2,1,4,4,6,5, 2,5,5,1,4,4,6,5,2,4,2,1,4,4,6,5,
    6,6,2,1,3,3,5,5,3,2,2,1,3,4,6,5, 2,5,5,1,4,4,6,5,2,4,3,1,8,4,6,5,
    6,6,2,1,3,3,5,5,4,2,2,1,6,4,6,5, 2,5,5,1,4,4,6,5,2,4,4,1,6,4,6,5,
    3,6,2,1,3,3,3,5,2,2,2,1,4,4,4,5, 2,6,5,1,4,4,4,5,2,5,2,1,4,5,5,5,
    2,6,2,1,3,3,3,5,2,2,2,1,4,4,4,5, 2,5,5,1,4,4,4,5,2,4,2,1,4,4,4,5,
    2,6,2,1,3,3,5,5,2,2,2,3,4,4,6,5, 2,5,5,1,4,4,6,5,2,4,3,3,4,4,7,5,
    2,6,2,1,3,3,5,5,2,2,2,1,4,4,6,5, 2,5,5,1,4,4,6,5,2,4,4,1,4,4,7,5,
};
#endif

// GCC's straight-line vectoriser packs the registers' bytes into one word
// where the loop's paths meet and unpacks them again; without it the
// registers stay in host registers (a third faster).
#if defined(__clang__)
#define LOOP_OPTIMIZE
#else
#define LOOP_OPTIMIZE [[gnu::optimize("no-tree-slp-vectorize")]]
#endif

// See nmi_left_by_brk.  A program that clears I again has left that state.
static inline bool disk_interrupt_due(uint8_t p) {
    return (irq_lines & IRQ_DISK) && (!(p & FLAG_I) || (nmi_left_by_brk && !nmi_in_service));
}

static inline void take_disk_interrupt(auto& regs) {
    if (!(regs.p & FLAG_I)) nmi_left_by_brk = false;
    nmi_in_service = true;
    take_interrupt(regs, 0xFFFA);
}

// The IRQ line: P goes on the stack with B clear, which is how the
// kernel's handler tells an interrupt from a BRK.
static inline bool irq_due(uint8_t p) { return (irq_lines & IRQ_MASKABLE) && !(p & FLAG_I); }

static inline void take_irq(CpuState& regs) {
    regs.p = static_cast<uint8_t>((regs.p & ~FLAG_B) | FLAG_5);
    take_interrupt(regs, 0xFFFE);
}

void wait_for_release(uint16_t scan_code) {
    while (last_scan_code.load() == scan_code) host_poll_keyboard();
}

// The work before an instruction that finds something to do: the host's
// turn, a function key, the disk interrupt, the debug stops, in the order
// the loop tests them.  Out of line, on the process-wide record.
[[gnu::noinline]] void attend(bool budget_spent) {
    if (budget_spent) host_service();
    if (function_key_pending.load(std::memory_order_relaxed)) dispatch_function_key();
    if (disk_interrupt_due(cpu.p)) {
        take_disk_interrupt(cpu);
        if (debugger_armed) debugger_interrupt_taken(0xFFFA);
    }
    if (irq_due(cpu.p)) {
        take_irq(cpu);
        if (debugger_armed) debugger_interrupt_taken(0xFFFE);
    }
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

// While instructions run, the registers live in a local copy that the
// compiler keeps in host registers.  The process-wide record is brought up
// to date before anything else may read or change it (the host's turn, the
// function keys, the disk interrupt, the monitor, the trace line, the
// invalid-opcode report) and read back afterwards; memory and I/O accesses
// never touch it.  One test of the four conditions before each
// instruction; attend() tests them again one by one.
#if VANDOR_BUILD == 8
template <bool PACED>
LOOP_OPTIMIZE void instruction_loop() {
    uint16_t this_pc = 0x00FF;
    CoreRegisters<MACHINE_CLASSIC> regs;
    copy_registers(regs, cpu);
    uint32_t budget = run_budget;
    while (!run_control.stop_requested) {
        bool budget_spent = budget-- == 0;
        if (budget_spent | function_key_pending.load(std::memory_order_relaxed) | irq_lines |
            run_control.debug_enabled) {
            run_budget = budget;
            copy_registers(cpu, regs);
            attend(budget_spent);
            copy_registers(regs, cpu);
            budget = run_budget;
        }
        run_control.previous_pc = this_pc;
        this_pc = regs.pc;
        uint8_t opcode = read_byte(regs.pc);
        regs.pc = static_cast<uint16_t>(regs.pc + 1);
        run_control.current_opcode = opcode;
        dispatch_instruction(regs, opcode);
        if constexpr (PACED) paced_cycles += cycle_table[opcode];
    }
    run_budget = budget;
    copy_registers(cpu, regs);
}
#else
// Threaded: each opcode's body ends in its own copy of the loop's head and
// its own indirect jump, so the host's branch predictor learns which opcode
// tends to follow which.  The bodies name the registers `cpu`, which here
// is the local copy; the process-wide record is written ::cpu.
template <bool PACED>
LOOP_OPTIMIZE void instruction_loop() {
#define INSTRUCTION(op, mnemonic, mode, nmos, body) &&opcode_##op,
    static const void* const bodies[256] = {
#include "emulator/cpu/core_instructions.h"
    };
#undef INSTRUCTION
    uint16_t this_pc = 0x00FF;
    CoreRegisters<MACHINE_CLASSIC> regs;
    copy_registers(regs, ::cpu);
    auto& cpu = regs;
    uint32_t budget = run_budget;
    uint8_t opcode;
#define NEXT_INSTRUCTION()                                                                                  \
    do {                                                                                                    \
        if (run_control.stop_requested) goto stopped;                                                       \
        if (budget-- == 0 || (function_key_pending.load(std::memory_order_relaxed) |                         \
                              irq_lines | run_control.debug_enabled)) {                                     \
            run_budget = budget;                                                                            \
            copy_registers(::cpu, regs);                                                                    \
            attend(budget == UINT32_MAX);                                                                   \
            copy_registers(regs, ::cpu);                                                                    \
            budget = run_budget;                                                                            \
        }                                                                                                   \
        run_control.previous_pc = this_pc;                                                                  \
        this_pc = regs.pc;                                                                                  \
        opcode = read_byte(regs.pc);                                                                        \
        regs.pc = static_cast<uint16_t>(regs.pc + 1);                                                       \
        run_control.current_opcode = opcode;                                                                \
        goto* bodies[opcode];                                                                               \
    } while (0)

    NEXT_INSTRUCTION();
#define INSTRUCTION(op, mnemonic, mode, nmos, body)               \
    opcode_##op:                                                  \
    body;                                                         \
    if constexpr (PACED) paced_cycles += cycle_table[0x##op];     \
    NEXT_INSTRUCTION();
#include "emulator/cpu/core_instructions.h"
#undef INSTRUCTION
#undef NEXT_INSTRUCTION
stopped:
    (void)opcode;
    run_budget = budget;
    copy_registers(::cpu, regs);
}
#endif
}  // namespace

void run_cpu() {
    run_control.previous_pc = 0x00FF;
    rebudget();   // what the host waits for may have changed since the last run
    if (pacing_possible()) {
        restart_pacing();
        instruction_loop<true>();
    } else {
        instruction_loop<false>();
    }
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
    save_text_screen();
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
    save_text_screen();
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

template <bool PACED>
[[gnu::always_inline]] inline void fetch_and_execute(CpuState& regs) {
    uint8_t opcode = read_byte(regs.pc);
    regs.pc = static_cast<uint16_t>(regs.pc + 1);
    run_control.current_opcode = opcode;
    execute_instruction(opcode);
    if constexpr (PACED) paced_cycles += cycle_table[opcode];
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

// The debugger's look before an instruction of the fast run, out of line.
[[gnu::noinline]] bool debugger_stops(CpuState& regs) {
    copy_registers(::cpu, regs);
    bool stop = debugger_before_instruction();
    copy_registers(regs, ::cpu);
    return stop;
}

// The registers in a local copy while instructions run, and the dispatch
// threaded, as in run_cpu's loop.  The opcodes the NMOS part lacks go to
// their handler in the opcode table, report_invalid_opcode.
template <bool PACED>
LOOP_OPTIMIZE void fast_loop() {
#define NMOS_LABEL_1(op) &&opcode_##op,
#define NMOS_LABEL_0(op) &&no_such_opcode,
#define INSTRUCTION(op, mnemonic, mode, nmos, body) NMOS_LABEL_##nmos(op)
    static const void* const bodies[256] = {
#include "emulator/cpu/core_instructions.h"
    };
#undef INSTRUCTION
#undef NMOS_LABEL_1
#undef NMOS_LABEL_0
    CoreRegisters<MACHINE_CLASSIC> regs;
    copy_registers(regs, ::cpu);
    auto& cpu = regs;
    uint32_t budget = run_budget;
    uint8_t opcode;
#define NEXT_INSTRUCTION()                                                           \
    do {                                                                             \
        if (run_control.stop_requested) goto stopped;                                \
        if (budget-- == 0) {                                                         \
            run_budget = budget;                                                     \
            copy_registers(::cpu, regs);                                             \
            host_service();                                                          \
            copy_registers(regs, ::cpu);                                             \
            budget = run_budget;                                                     \
        }                                                                            \
        if (function_key_pending.load(std::memory_order_relaxed)) {                  \
            run_budget = budget;                                                     \
            copy_registers(::cpu, regs);                                             \
            fast_run_keys();                                                         \
            copy_registers(regs, ::cpu);                                             \
            budget = run_budget;                                                     \
        }                                                                            \
        if (irq_lines) {                                                             \
            if (disk_interrupt_due(regs.p)) take_disk_interrupt(regs);               \
            if (irq_due(regs.p)) take_irq(regs);                                     \
            if ((irq_lines & IRQ_DEBUGGER) && debugger_stops(regs)) goto stopped;    \
        }                                                                            \
        opcode = read_byte(regs.pc);                                                 \
        regs.pc = static_cast<uint16_t>(regs.pc + 1);                                \
        run_control.current_opcode = opcode;                                         \
        goto* bodies[opcode];                                                        \
    } while (0)

    NEXT_INSTRUCTION();
#define NMOS_BODY_1(op, body)                                     \
    opcode_##op:                                                  \
    body;                                                         \
    if constexpr (PACED) paced_cycles += cycle_table[0x##op];     \
    NEXT_INSTRUCTION();
#define NMOS_BODY_0(op, body)
#define INSTRUCTION(op, mnemonic, mode, nmos, body) NMOS_BODY_##nmos(op, body)
#include "emulator/cpu/core_instructions.h"
#undef INSTRUCTION
#undef NMOS_BODY_1
#undef NMOS_BODY_0
no_such_opcode:
    copy_registers(::cpu, regs);
    opcode_table[opcode].handler();
    copy_registers(regs, ::cpu);
    if constexpr (PACED) paced_cycles += cycle_table[opcode];
    NEXT_INSTRUCTION();
#undef NEXT_INSTRUCTION
stopped:
    run_budget = budget;
    copy_registers(::cpu, regs);
}
}  // namespace

void run_fast() {
    clear_and_save_text_screen();
    write_byte(0xBFFE, 1);
    run_control.stop_requested = false;
    install_for_run();
    restart_pacing();
    rebudget();
    if (pacing_possible()) fast_loop<true>();
    else fast_loop<false>();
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
        if (disk_interrupt_due(cpu.p)) {
            take_disk_interrupt(cpu);
            if (debugger_armed) debugger_interrupt_taken(0xFFFA);
        }
        if (irq_due(cpu.p)) {
            take_irq(cpu);
            if (debugger_armed) debugger_interrupt_taken(0xFFFE);
        }
        if (debugger_armed && debugger_before_instruction()) break;
        run_control.previous_pc = last_debug_pc;
        last_debug_pc = cpu.pc;
        fetch_and_execute<true>(cpu);
        if (run_control.xray_mode) trace_in_window();
        if (run_control.stop_requested || cpu.pc == run_control.halt_address) break;
        if (run_control.step_mode) step_wait();
        if (run_control.pause_ms > 0 && !run_control.step_mode && run_control.xray_mode)
            pc_wait_ms(run_control.pause_ms);
    }
    end_of_run();
}
#endif
