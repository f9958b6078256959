// The addressing modes and operations of the instruction set, and the
// dispatch of one opcode, as inline code on the registers passed in:
// core_execute.cpp builds execute_instruction from it on `cpu`, and the run
// loops inline it on a local copy of the registers that the compiler can
// keep in host registers.
// The order of read_byte/write_byte calls is behaviour (I/O reads have side
// effects), so every multi-access expression below is sequenced explicitly.
#pragma once
#include "emulator/cpu/cpu.h"
#include "emulator/cpu/opcode_table.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/machine/memory.h"

// Operand fetches and address arithmetic are forced inline: in the big
// dispatch switch the compiler would otherwise keep them as calls.
#define CORE_INLINE [[gnu::always_inline]] static inline

// The stack and the interrupt entry on the registers in hand; push_byte,
// pull_byte and enter_interrupt are these on the process-wide record.
CORE_INLINE void stack_push(CpuState& cpu, uint8_t value)
{
    stack_write(cpu.sp, value);
    cpu.sp--;
}

CORE_INLINE uint8_t stack_pull(CpuState& cpu)
{
    cpu.sp++;
    return stack_read(cpu.sp);
}

// P goes on the stack as it is: B is a real bit here and the interrupt
// neither sets nor clears it.  D is left alone too.
static inline void take_interrupt(CpuState& cpu, uint16_t vector)
{
    stack_push(cpu, cpu.pc >> 8);
    stack_push(cpu, cpu.pc & 0xFF);
    stack_push(cpu, cpu.p);
    uint8_t low = read_byte(vector);
    uint8_t high = read_byte(vector + 1);
    cpu.pc = low | high << 8;
    cpu.p |= FLAG_I;
}

// Field by field, so that the compiler keeps each register on its own.
CORE_INLINE void copy_registers(CpuState& to, const CpuState& from)
{
    to.pc = from.pc;
    to.sp = from.sp;
    to.a = from.a;
    to.x = from.x;
    to.y = from.y;
    to.p = from.p;
}

// The report reads the registers from the process-wide record.
static inline void invalid_opcode(CpuState& cpu)
{
    copy_registers(::cpu, cpu);
    report_invalid_opcode();
    copy_registers(cpu, ::cpu);
}

CORE_INLINE uint8_t fetch(CpuState& cpu)
{
    return read_byte(cpu.pc++);
}

CORE_INLINE uint16_t fetch_word(CpuState& cpu)
{
    uint8_t low = fetch(cpu);
    uint8_t high = fetch(cpu);
    return low | high << 8;
}

// The pointer's high byte comes from the next address without any page
// correction, in page 0 (wrapping at FF) as in the rest of memory.
CORE_INLINE uint16_t zero_page_pointer(uint8_t at)
{
    uint8_t low = read_byte(at);
    uint8_t high = read_byte(uint8_t(at + 1));
    return low | high << 8;
}

CORE_INLINE uint16_t pointer(uint16_t at)
{
    uint8_t low = read_byte(at);
    uint8_t high = read_byte(uint16_t(at + 1));
    return low | high << 8;
}

CORE_INLINE uint8_t immediate(CpuState& cpu) { return fetch(cpu); }
CORE_INLINE uint8_t ea_zp(CpuState& cpu) { return fetch(cpu); }
CORE_INLINE uint8_t ea_zpx(CpuState& cpu) { return uint8_t(fetch(cpu) + cpu.x); }
CORE_INLINE uint8_t ea_zpy(CpuState& cpu) { return uint8_t(fetch(cpu) + cpu.y); }
CORE_INLINE uint16_t ea_abs(CpuState& cpu) { return fetch_word(cpu); }
CORE_INLINE uint16_t ea_abx(CpuState& cpu) { return uint16_t(fetch_word(cpu) + cpu.x); }
CORE_INLINE uint16_t ea_aby(CpuState& cpu) { return uint16_t(fetch_word(cpu) + cpu.y); }
CORE_INLINE uint16_t ea_izx(CpuState& cpu) { return zero_page_pointer(uint8_t(fetch(cpu) + cpu.x)); }
CORE_INLINE uint16_t ea_izy(CpuState& cpu) { return uint16_t(zero_page_pointer(fetch(cpu)) + cpu.y); }
CORE_INLINE uint16_t ea_izp(CpuState& cpu) { return zero_page_pointer(fetch(cpu)); }
CORE_INLINE uint16_t ea_ind(CpuState& cpu) { return pointer(fetch_word(cpu)); }
CORE_INLINE uint16_t ea_iax(CpuState& cpu) { return pointer(uint16_t(fetch_word(cpu) + cpu.x)); }

// A mask rather than a choice between two values, which GCC turns into a
// conditional move and two alternatives.
template <typename Registers>
static inline void set_flag(Registers& cpu, uint8_t flag, bool on)
{
    cpu.p = uint8_t((cpu.p & ~flag) | (-uint8_t(on) & flag));
}

// N and Z of every result byte, so that setting them is one load rather
// than a compare and a few shifts on each instruction.
struct NzFlags {
    uint8_t of[256];
};

constexpr NzFlags nz_flag_table()
{
    NzFlags table{};
    for (int value = 0; value < 256; value++)
        table.of[value] = uint8_t((value & FLAG_N) | (value == 0 ? FLAG_Z : 0));
    return table;
}

inline constexpr NzFlags nz_flags = nz_flag_table();

template <typename Registers>
static inline uint8_t nz(Registers& cpu, uint8_t value)
{
    cpu.p = (cpu.p & ~(FLAG_N | FLAG_Z)) | nz_flags.of[value];
    return value;
}

static inline void ora(CpuState& cpu, uint8_t m) { cpu.a = nz(cpu, cpu.a | m); }
static inline void ana(CpuState& cpu, uint8_t m) { cpu.a = nz(cpu, cpu.a & m); }
static inline void eor(CpuState& cpu, uint8_t m) { cpu.a = nz(cpu, cpu.a ^ m); }

static inline void bit(CpuState& cpu, uint8_t m)
{
    set_flag(cpu, FLAG_Z, (cpu.a & m) == 0);
    cpu.p = (cpu.p & ~(FLAG_N | FLAG_V)) | (m & (FLAG_N | FLAG_V));
}

static inline void bit_immediate(CpuState& cpu, uint8_t m)
{
    set_flag(cpu, FLAG_Z, (cpu.a & m) == 0);
}

CORE_INLINE void compare(CpuState& cpu, uint8_t r, uint8_t m)
{
    set_flag(cpu, FLAG_C, r >= m);
    nz(cpu, r - m);
}

// Decimal mode adjusts the binary sum the way the 8086's DAA does; V is
// taken from the unadjusted sum, as in binary mode.  Decimal mode is rare:
// it works on a copy of the registers, out of line, so that the registers
// of the run loop never have their address taken.
struct Accumulator {
    uint8_t a, p;
};

[[gnu::noinline]] static Accumulator adc_decimal(Accumulator cpu, uint8_t m)
{
    int carry_in = cpu.p & FLAG_C;
    int s = cpu.a + m + carry_in;
    uint8_t low = uint8_t(s);
    set_flag(cpu, FLAG_V, (~(cpu.a ^ m) & (cpu.a ^ low) & 0x80) != 0);
    bool half = (cpu.a & 0x0F) + (m & 0x0F) + carry_in > 0x0F;
    uint8_t r = low;
    if ((low & 0x0F) > 9 || half)
        r = uint8_t(r + 0x06);
    if (low > 0x99 || s > 0xFF) {
        r = uint8_t(r + 0x60);
        cpu.p |= FLAG_C;
    } else {
        cpu.p &= ~FLAG_C;
    }
    cpu.a = nz(cpu, r);
    return cpu;
}

CORE_INLINE void adc(CpuState& cpu, uint8_t m)
{
    if (cpu.p & FLAG_D) {
        Accumulator result = adc_decimal({cpu.a, cpu.p}, m);
        cpu.a = result.a;
        cpu.p = result.p;
        return;
    }
    int s = cpu.a + m + (cpu.p & FLAG_C);
    uint8_t low = uint8_t(s);
    set_flag(cpu, FLAG_V, (~(cpu.a ^ m) & (cpu.a ^ low) & 0x80) != 0);
    set_flag(cpu, FLAG_C, s > 0xFF);
    cpu.a = nz(cpu, low);
}

// Decimal mode adjusts the binary difference the way the 8086's DAS does.
[[gnu::noinline]] static Accumulator sbc_decimal(Accumulator cpu, uint8_t m)
{
    int borrow_in = 1 - (cpu.p & FLAG_C);
    int d = cpu.a - m - borrow_in;
    uint8_t low = uint8_t(d);
    set_flag(cpu, FLAG_V, ((cpu.a ^ m) & (cpu.a ^ low) & 0x80) != 0);
    bool borrow = d < 0;
    bool half_borrow = (cpu.a & 0x0F) - (m & 0x0F) - borrow_in < 0;
    uint8_t r = low;
    bool b = borrow;
    if ((low & 0x0F) > 9 || half_borrow) {
        r = uint8_t(low - 0x06);
        b = borrow || low < 0x06;
    }
    if (low > 0x99 || borrow) {
        r = uint8_t(r - 0x60);
        b = true;
    }
    set_flag(cpu, FLAG_C, !b);
    cpu.a = nz(cpu, r);
    return cpu;
}

CORE_INLINE void sbc(CpuState& cpu, uint8_t m)
{
    if (cpu.p & FLAG_D) {
        Accumulator result = sbc_decimal({cpu.a, cpu.p}, m);
        cpu.a = result.a;
        cpu.p = result.p;
        return;
    }
    int d = cpu.a - m - (1 - (cpu.p & FLAG_C));
    uint8_t low = uint8_t(d);
    set_flag(cpu, FLAG_V, ((cpu.a ^ m) & (cpu.a ^ low) & 0x80) != 0);
    set_flag(cpu, FLAG_C, d >= 0);
    cpu.a = nz(cpu, low);
}

static inline uint8_t asl(CpuState& cpu, uint8_t v)
{
    set_flag(cpu, FLAG_C, v & 0x80);
    return nz(cpu, v << 1);
}

static inline uint8_t lsr(CpuState& cpu, uint8_t v)
{
    set_flag(cpu, FLAG_C, v & 0x01);
    return nz(cpu, v >> 1);
}

static inline uint8_t rol(CpuState& cpu, uint8_t v)
{
    uint8_t carry_in = cpu.p & FLAG_C;
    set_flag(cpu, FLAG_C, v & 0x80);
    return nz(cpu, v << 1 | carry_in);
}

static inline uint8_t ror(CpuState& cpu, uint8_t v)
{
    uint8_t carry_in = cpu.p & FLAG_C;
    set_flag(cpu, FLAG_C, v & 0x01);
    return nz(cpu, v >> 1 | carry_in << 7);
}

static inline uint8_t inc(CpuState& cpu, uint8_t v) { return nz(cpu, v + 1); }
static inline uint8_t dec(CpuState& cpu, uint8_t v) { return nz(cpu, v - 1); }

// Read-modify-write: one read, one write, nothing in between.
static inline void modify(CpuState& cpu, uint16_t ea, uint8_t (*operation)(CpuState&, uint8_t))
{
    uint8_t m = read_byte(ea);
    write_byte(ea, operation(cpu, m));
}

static inline void tsb(CpuState& cpu, uint16_t ea)
{
    uint8_t m = read_byte(ea);
    set_flag(cpu, FLAG_Z, (cpu.a & m) == 0);
    write_byte(ea, m | cpu.a);
}

static inline void trb(CpuState& cpu, uint16_t ea)
{
    uint8_t m = read_byte(ea);
    set_flag(cpu, FLAG_Z, (cpu.a & m) == 0);
    write_byte(ea, m & ~cpu.a);
}

static inline void rmb(uint16_t ea, int bit_number)
{
    uint8_t m = read_byte(ea);
    write_byte(ea, m & ~(1 << bit_number));
}

static inline void smb(uint16_t ea, int bit_number)
{
    uint8_t m = read_byte(ea);
    write_byte(ea, m | 1 << bit_number);
}

// The R65C02 leaves the displacement of an untaken branch unread; the NMOS
// part reads it either way.  Both step PC over it.
CORE_INLINE void branch(CpuState& cpu, bool taken)
{
#if VANDOR_BUILD == 8
    int8_t displacement = int8_t(fetch(cpu));
    if (taken) {
        // Kept a host branch rather than a conditional move: the host then
        // predicts the next opcode fetch instead of waiting for P.
        asm volatile("");
        cpu.pc = uint16_t(cpu.pc + displacement);
    }
#else
    if (taken) {
        int8_t displacement = int8_t(fetch(cpu));
        cpu.pc = uint16_t(cpu.pc + displacement);
    } else {
        cpu.pc++;
    }
#endif
}

CORE_INLINE void bbr(CpuState& cpu, int bit_number)
{
    uint8_t m = read_byte(fetch(cpu));
    branch(cpu, !(m >> bit_number & 1));
}

CORE_INLINE void bbs(CpuState& cpu, int bit_number)
{
    uint8_t m = read_byte(fetch(cpu));
    branch(cpu, m >> bit_number & 1);
}

// The high target byte is read without stepping PC, so the pushed address
// is that of the instruction's last byte, which RTS steps over.
static inline void jsr(CpuState& cpu)
{
    uint8_t low = fetch(cpu);
    uint8_t high = read_byte(cpu.pc);
    stack_push(cpu, cpu.pc >> 8);
    stack_push(cpu, cpu.pc & 0xFF);
    cpu.pc = low | high << 8;
}

static inline void rts(CpuState& cpu)
{
    uint8_t low = stack_pull(cpu);
    uint8_t high = stack_pull(cpu);
    cpu.pc = uint16_t((low | high << 8) + 1);
}

static inline void rti(CpuState& cpu)
{
    nmi_in_service = false;
    cpu.p = stack_pull(cpu);
    uint8_t low = stack_pull(cpu);
    uint8_t high = stack_pull(cpu);
    cpu.pc = low | high << 8;
}

// With break detection the BRK stops the run instead of interrupting:
// the R65C02 build enters the monitor by step mode, the NMOS build ends the
// run and so returns to its monitor.
static inline void brk(CpuState& cpu)
{
    cpu.p |= FLAG_B;
    cpu.pc++;
    if (run_control.break_detect && !run_control.continue_after_brk) {
#if VANDOR_BUILD == 8
        run_control.stop_requested = true;
#else
        run_control.step_mode = true;
#endif
        cpu.p |= FLAG_I;
        return;
    }
    run_control.continue_after_brk = false;
    if (nmi_in_service) nmi_left_by_brk = true;
    nmi_in_service = false;
    take_interrupt(cpu, 0xFFFE);
}

#if VANDOR_BUILD == 8
// execute_instruction reaches the NMOS routine per opcode through the
// opcode table's handler column; the run loop inlines the same bodies
// instead (the table is constant, so both do the same), and leaves the
// opcodes the NMOS part lacks to their handler, report_invalid_opcode.
#define NMOS_CASE_1(op, body) case 0x##op: body; return;
#define NMOS_CASE_0(op, body)
CORE_INLINE void dispatch_instruction(CpuState& cpu, uint8_t opcode)
{
    switch (opcode) {
#define INSTRUCTION(op, mnemonic, mode, nmos, body) NMOS_CASE_##nmos(op, body)
#include "emulator/cpu/core_instructions.h"
#undef INSTRUCTION
    default:
        copy_registers(::cpu, cpu);
        opcode_table[opcode].handler();
        copy_registers(cpu, ::cpu);
        return;
    }
}
#undef NMOS_CASE_1
#undef NMOS_CASE_0
#else
CORE_INLINE void dispatch_instruction(CpuState& cpu, uint8_t opcode)
{
    switch (opcode) {
#define INSTRUCTION(op, mnemonic, mode, nmos, body) case 0x##op: body; return;
#include "emulator/cpu/core_instructions.h"
#undef INSTRUCTION
    }
}
#endif
