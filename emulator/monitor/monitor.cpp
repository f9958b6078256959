// The maintenance monitor's command loop: one letter per line, an optional
// hexadecimal number after it, Enter alone repeating the last letter.  In
// vandor8 it is the program's home screen and runs the machine itself.
#include "emulator/monitor/monitor.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "emulator/cpu/cpu.h"
#include "emulator/cpu/opcode_table.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/memory.h"
#include "emulator/monitor/debugger.h"
#include "emulator/monitor/monitor_debug.h"
#include "emulator/monitor/monitor_session.h"
#include "emulator/cpu/symbols.h"
#include "emulator/pc/console.h"
#include "emulator/pc/host_keyboard.h"

// Reads commands at a prompt and carries them out on the emulated processor and its memory. Each
// line is split into a letter and a hexadecimal number, both kept in monitor_session, which the
// command functions read instead of taking parameters. do_command handles the letters common to
// both builds and passes the rest to run_command, which each build defines differently and which
// hands unknown letters to monitor_debug_command. In vandor8 run_command runs the machine itself
// and comes back to the prompt; elsewhere it sets flags in run_control and ends the loop, so that
// the interrupted run goes on.
MonitorSession monitor_session;

namespace {

const char* const help_lines[] = {
    "\r\n6502 Emulator in Maintenance mode\r\n",
    "  r [PC|SP|A|X|Y|P] <val>  load register\r\n",
    "  d [<addr>]               display memory\r\n",
    "  u [<addr>]               unassemble\r\n",
    "  e [<addr>]               edit address contents\r\n",
    "  p [<nmbr>]               eProm selection\r\n",
    "  l <file> [<addr>] [i|b]  load file into memory\r\n",
    "  w <file> [<addr>] <size> write memory to file\r\n",
    "  h [<addr>]               halt at address\r\n",
    "  s                        step mode on/off\r\n",
    "  x                        xray (debug) mode on/off\r\n",
    "  b                        breakdetect on/off\r\n",
    "  t                        trace\r\n",
    "  c                        continue after BRK stop\r\n",
    "  @ <msec>                 pause between steps\r\n",
    "  g <[addr]>               goto run mode (at addr)\r\n",
    "  f <[addr]>               fast (?) run  (at addr)\r\n",
    "\r\n",
};

// The debugger's commands are not in help_lines; monitor_debug_help prints them.
void show_help() {
    for (const char* line : help_lines) console_puts(line);
    monitor_debug_help();
    show_debug_status(7);
}

// Scans the line again, because the main loop's "%c%x" takes the name itself for a number: "r a
// 41" leaves A in m.number. With a name but no value, register_value keeps what it held before,
// which is the PC when the monitor has just been entered.
void load_register() {
    MonitorSession& m = monitor_session;
    console_puts("\r\n");
    char letter;
    // As long as the whole line, so no word scanned from it can overflow the buffer; value_word is
    // sized the same way.
    char name[sizeof m.line] = "";
    // The value field is read only after a name; without one the register
    // line is shown, so the name's presence is what the count tells.
    int fields = std::sscanf(m.line, "%c%s%x", &letter, name, &m.register_value);
    if (fields < 2) name[0] = '\0';
    // With symbols loaded the value may be a label ("r pc START").
    char value_word[sizeof m.line];
    // A word starting with a digit stays the number already read. Any other is looked up first, so
    // a label BEEP replaces the BEE that %x made of it.
    if (fields >= 2 && symbols_count() > 0 && std::sscanf(m.line, "%*c%*s%s", value_word) == 1) {
        uint16_t value;
        if (!std::isdigit(static_cast<unsigned char>(value_word[0])) && symbol_value(value_word, &value))
            m.register_value = value;
    }
    for (char* c = name; *c; c++) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    // The byte registers take the low eight bits, so "r x 1FF" loads FF; only PC takes sixteen.
    uint8_t low = static_cast<uint8_t>(m.register_value);
    if (std::strcmp(name, "X") == 0) {
        cpu.x = low;
        console_printf("X: %02X\r\n", cpu.x);
    } else if (std::strcmp(name, "Y") == 0) {
        cpu.y = low;
        console_printf("Y: %02X\r\n", cpu.y);
    } else if (std::strcmp(name, "A") == 0) {
        cpu.a = low;
        console_printf("A: %02X\r\n", cpu.a);
    } else if (std::strcmp(name, "P") == 0) {
        cpu.p = low;
        console_printf("P: %02X\r\n", cpu.p);
    } else if (std::strcmp(name, "PC") == 0) {
        cpu.pc = static_cast<uint16_t>(m.register_value);
        console_printf("PC: %04X\r\n", cpu.pc);
    } else if (std::strcmp(name, "SP") == 0) {
        cpu.sp = low;
        console_printf("SP: %04X\r\n", cpu.sp);
    } else {
        write_trace_line();
    }
}

// The number is cut to its low three bits, so "p 9" writes 1. Without an argument the current
// selection is read back from the same address.
void select_eprom() {
    MonitorSession& m = monitor_session;
    if (m.has_argument)
        write_byte(0xBFFF, static_cast<uint8_t>(m.number & 7));
    else
        console_printf(" Eprom selected : %d\n", read_byte(0xBFFF));
    console_puts("\r\n");
}

void halt_at() {
    MonitorSession& m = monitor_session;
    if (m.has_argument)
        run_control.halt_address = static_cast<uint16_t>(m.number);
    else
        console_printf("Halt at : %04X", run_control.halt_address);
    console_puts("\r\n");
}

// Reads the number again as decimal, since the main loop took it as hexadecimal: "@ 100" means 100
// milliseconds, not 256. The pause is held in 16 bits, so 65536 becomes 0.
void set_pause() {
    MonitorSession& m = monitor_session;
    console_puts("\r\n");
    char letter;
    std::sscanf(m.line, "%c%u", &letter, &m.number);
    if (m.has_argument) run_control.pause_ms = static_cast<uint16_t>(m.number);
    console_printf(">> Pause = %d milliseconds\r\n\r\n", run_control.pause_ms);
}

void set_pc_from_argument() {
    if (monitor_session.has_argument) cpu.pc = static_cast<uint16_t>(monitor_session.number);
}

void show_registers_on_entry() {
    run_control.current_opcode = read_byte(cpu.pc);
    write_trace_line();
}

#if VANDOR_BUILD == 8
void enter() {
    // Rows 10 to 24 are the monitor's; the title box above them stays.
    console_window(1, 10, 80, 24);
    console_clear();
    // The small window only confines the clear; the full screen is back before anything is
    // printed.
    console_window(1, 1, 80, 25);
    console_goto(1, 10);
    console_puts("*****  Maintenance mode *****\r\n\r\n");
    show_debug_status(7);
    console_puts("\r\n");
    show_registers_on_entry();
}

void run_from_monitor(bool continue_brk) {
    console_clear();
    set_pc_from_argument();
    console_goto(1, 25);
    if (continue_brk) run_control.continue_after_brk = true;
    // Comes after PC is set, so a breakpoint on the very address given to g does not stop the run
    // before its first instruction.
    debugger_resume();
    run_debug();
    // Permission to pass a BRK lasts for one run only.
    run_control.continue_after_brk = false;
    debugger_report_stop();
}

// n, o and a: the debugger's stop is set; run until it comes.
void run_to_stop() {
    console_clear();
    console_goto(1, 25);
    // The stop must be set before this, as debugger_resume takes effect only while the debugger is
    // armed. After a step over at a plain instruction, that instruction runs and the check before
    // the next one stops.
    debugger_resume();
    run_debug();
    run_control.continue_after_brk = false;
    debugger_report_stop();
}

// Executes directly, outside the run loop, so debugger_before_instruction is not called and the
// history gets no entry. PC is moved past the opcode first, and the trace line shows the registers
// as the instruction left them.
void trace_one_instruction() {
    uint8_t op = read_byte(cpu.pc);
    run_control.current_opcode = op;
    cpu.pc = static_cast<uint16_t>(cpu.pc + 1);
    execute_instruction(op);
    write_trace_line();
}

// Returns true when the command leaves the monitor.
bool run_command(char letter) {
    switch (letter) {
    case 'T': trace_one_instruction(); return false;
    case 'C': run_from_monitor(true); return false;
    case 'G': run_from_monitor(false); return false;
    case 'F':
        set_pc_from_argument();
        debugger_resume();
        run_fast();
        debugger_report_stop();
        return false;
    case 'Q': return true;
    }
    if (monitor_debug_command(letter, monitor_session.line) == MONITOR_RUN) run_to_stop();
    return false;
}

void leave() {}
#else
void enter() {
    restore_keyboard_handler();
    show_debug_status(7);
    show_registers_on_entry();
}

// Nothing runs in here: true ends the monitor, and the run that called it continues under the
// flags set below.
bool run_command(char letter) {
    switch (letter) {
    case 'T':
        run_control.step_mode = true;
        return true;
    case 'C':
        run_control.continue_after_brk = true;
        return true;
    case 'G':
        console_clear();
        set_pc_from_argument();
        console_goto(1, 25);
        // Drops a permission left by an earlier c, which this build does not clear after a run.
        run_control.continue_after_brk = false;
        return true;
    case 'F':
        set_pc_from_argument();
        run_control.debug_enabled = false;
        return true;
    case 'Q':
        run_control.step_mode = false;
        // Leaving the monitor would by itself resume the run, so the run is also asked to end.
        run_control.stop_requested = true;
        return true;
    }
    if (monitor_debug_command(letter, monitor_session.line) == MONITOR_RUN) {
        // The debugger's stop comes instead of the next step.
        run_control.step_mode = false;
        return true;
    }
    return false;
}

// Undoes enter's change of keyboard handler, and clears the scan code so that no earlier key is
// left in it.
void leave() {
    install_keyboard_handler();
    last_scan_code = 0;
}
#endif

// Returns true when the command resumes the run (or, in vandor8, ends the monitor).
bool do_command(char letter) {
    switch (letter) {
    case '?': show_help(); return false;
    case 'R': load_register(); return false;
    case 'D': monitor_dump(); return false;
    case 'U': monitor_unassemble(); return false;
    case 'E': monitor_edit(); return false;
    case 'P': select_eprom(); return false;
    case 'L': monitor_load(); return false;
    case 'W': monitor_write(); return false;
    case 'H': halt_at(); return false;
    case 'S':
        run_control.step_mode = !run_control.step_mode;
        // 1, 2 and 4 go with the step, xray and break switches; 7, used elsewhere, is all three
        // together.
        show_debug_status(1);
        return false;
    case 'X':
        run_control.xray_mode = !run_control.xray_mode;
        show_debug_status(2);
        return false;
    case 'B':
        run_control.break_detect = !run_control.break_detect;
        show_debug_status(4);
        return false;
    case '@': set_pause(); return false;
    }
    return run_command(letter);
}

}  // namespace

void maintenance_monitor() {
    MonitorSession& m = monitor_session;
    m = MonitorSession{};
    // Listings and edits start at the instruction the machine stands before.
    m.dump_address = m.edit_address = m.unassemble_address = cpu.pc;
    m.number = m.register_value = cpu.pc;
    enter();
    for (;;) {
        console_puts("\r-");
        console_read_line(m.line, MONITOR_LINE_CHARS);
        // An empty line converts nothing, so the previous letter stays and
        // Enter alone carries a d or u listing on.
        std::sscanf(m.line, "%c%x", &m.command, &m.number);
        // Goes by length, not by what was converted, so a label counts as an argument too. Enter
        // alone leaves it false although m.number still holds the old value.
        m.has_argument = std::strlen(m.line) > 1;
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(m.command)));
        // Has to sit between the scan and do_command, whose commands use m.number.
        monitor_symbol_argument(letter);
        if (do_command(letter)) break;
    }
    leave();
}
