// The addressing modes and operations of the instruction set, and the
// dispatch of one opcode, as inline code: core_execute.cpp builds
// execute_instruction from it and the run loop inlines it in its own loop.
// The order of read_byte/write_byte calls is behaviour (I/O reads have side
// effects), so every multi-access expression below is sequenced explicitly.
#pragma once
#include "emulator/cpu/cpu.h"
#include "emulator/cpu/opcode_table.h"
#include "emulator/cpu/run_control.h"
#include "emulator/machine/memory.h"

// Operand fetches and address arithmetic are forced inline: in the big
// dispatch switch the compiler would otherwise keep them as calls.
#define CORE_INLINE [[gnu::always_inline]] static inline

CORE_INLINE uint8_t fetch()
{
    return read_byte(cpu.pc++);
}

CORE_INLINE uint16_t fetch_word()
{
    uint8_t low = fetch();
    uint8_t high = fetch();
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

CORE_INLINE uint8_t immediate() { return fetch(); }
CORE_INLINE uint16_t ea_zp() { return fetch(); }
CORE_INLINE uint16_t ea_zpx() { return uint8_t(fetch() + cpu.x); }
CORE_INLINE uint16_t ea_zpy() { return uint8_t(fetch() + cpu.y); }
CORE_INLINE uint16_t ea_abs() { return fetch_word(); }
CORE_INLINE uint16_t ea_abx() { return uint16_t(fetch_word() + cpu.x); }
CORE_INLINE uint16_t ea_aby() { return uint16_t(fetch_word() + cpu.y); }
CORE_INLINE uint16_t ea_izx() { return zero_page_pointer(uint8_t(fetch() + cpu.x)); }
CORE_INLINE uint16_t ea_izy() { return uint16_t(zero_page_pointer(fetch()) + cpu.y); }
CORE_INLINE uint16_t ea_izp() { return zero_page_pointer(fetch()); }
CORE_INLINE uint16_t ea_ind() { return pointer(fetch_word()); }
CORE_INLINE uint16_t ea_iax() { return pointer(uint16_t(fetch_word() + cpu.x)); }

static inline void set_flag(uint8_t flag, bool on)
{
    cpu.p = on ? cpu.p | flag : cpu.p & ~flag;
}

static inline uint8_t nz(uint8_t value)
{
    cpu.p = (cpu.p & ~(FLAG_N | FLAG_Z)) | (value & FLAG_N) | (value == 0 ? FLAG_Z : 0);
    return value;
}

static inline void ora(uint8_t m) { cpu.a = nz(cpu.a | m); }
static inline void ana(uint8_t m) { cpu.a = nz(cpu.a & m); }
static inline void eor(uint8_t m) { cpu.a = nz(cpu.a ^ m); }

static inline void bit(uint8_t m)
{
    set_flag(FLAG_Z, (cpu.a & m) == 0);
    cpu.p = (cpu.p & ~(FLAG_N | FLAG_V)) | (m & (FLAG_N | FLAG_V));
}

static inline void bit_immediate(uint8_t m)
{
    set_flag(FLAG_Z, (cpu.a & m) == 0);
}

CORE_INLINE void compare(uint8_t r, uint8_t m)
{
    set_flag(FLAG_C, r >= m);
    nz(r - m);
}

// Decimal mode adjusts the binary sum the way the 8086's DAA does; V is
// taken from the unadjusted sum, as in binary mode.
static inline void adc(uint8_t m)
{
    int carry_in = cpu.p & FLAG_C;
    int s = cpu.a + m + carry_in;
    uint8_t low = uint8_t(s);
    set_flag(FLAG_V, (~(cpu.a ^ m) & (cpu.a ^ low) & 0x80) != 0);
    if (!(cpu.p & FLAG_D)) {
        set_flag(FLAG_C, s > 0xFF);
        cpu.a = nz(low);
        return;
    }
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
    cpu.a = nz(r);
}

// Decimal mode adjusts the binary difference the way the 8086's DAS does.
static inline void sbc(uint8_t m)
{
    int borrow_in = 1 - (cpu.p & FLAG_C);
    int d = cpu.a - m - borrow_in;
    uint8_t low = uint8_t(d);
    set_flag(FLAG_V, ((cpu.a ^ m) & (cpu.a ^ low) & 0x80) != 0);
    if (!(cpu.p & FLAG_D)) {
        set_flag(FLAG_C, d >= 0);
        cpu.a = nz(low);
        return;
    }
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
    set_flag(FLAG_C, !b);
    cpu.a = nz(r);
}

static inline uint8_t asl(uint8_t v)
{
    set_flag(FLAG_C, v & 0x80);
    return nz(v << 1);
}

static inline uint8_t lsr(uint8_t v)
{
    set_flag(FLAG_C, v & 0x01);
    return nz(v >> 1);
}

static inline uint8_t rol(uint8_t v)
{
    uint8_t carry_in = cpu.p & FLAG_C;
    set_flag(FLAG_C, v & 0x80);
    return nz(v << 1 | carry_in);
}

static inline uint8_t ror(uint8_t v)
{
    uint8_t carry_in = cpu.p & FLAG_C;
    set_flag(FLAG_C, v & 0x01);
    return nz(v >> 1 | carry_in << 7);
}

static inline uint8_t inc(uint8_t v) { return nz(v + 1); }
static inline uint8_t dec(uint8_t v) { return nz(v - 1); }

// Read-modify-write: one read, one write, nothing in between.
static inline void modify(uint16_t ea, uint8_t (*operation)(uint8_t))
{
    uint8_t m = read_byte(ea);
    write_byte(ea, operation(m));
}

static inline void tsb(uint16_t ea)
{
    uint8_t m = read_byte(ea);
    set_flag(FLAG_Z, (cpu.a & m) == 0);
    write_byte(ea, m | cpu.a);
}

static inline void trb(uint16_t ea)
{
    uint8_t m = read_byte(ea);
    set_flag(FLAG_Z, (cpu.a & m) == 0);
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
CORE_INLINE void branch(bool taken)
{
#if VANDOR_BUILD == 8
    int8_t displacement = int8_t(fetch());
    if (taken)
        cpu.pc = uint16_t(cpu.pc + displacement);
#else
    if (taken) {
        int8_t displacement = int8_t(fetch());
        cpu.pc = uint16_t(cpu.pc + displacement);
    } else {
        cpu.pc++;
    }
#endif
}

static inline void bbr(int bit_number)
{
    uint8_t m = read_byte(fetch());
    branch(!(m >> bit_number & 1));
}

static inline void bbs(int bit_number)
{
    uint8_t m = read_byte(fetch());
    branch(m >> bit_number & 1);
}

// The high target byte is read without stepping PC, so the pushed address
// is that of the instruction's last byte, which RTS steps over.
static inline void jsr()
{
    uint8_t low = fetch();
    uint8_t high = read_byte(cpu.pc);
    push_byte(cpu.pc >> 8);
    push_byte(cpu.pc & 0xFF);
    cpu.pc = low | high << 8;
}

static inline void rts()
{
    uint8_t low = pull_byte();
    uint8_t high = pull_byte();
    cpu.pc = uint16_t((low | high << 8) + 1);
}

static inline void rti()
{
    cpu.p = pull_byte();
    uint8_t low = pull_byte();
    uint8_t high = pull_byte();
    cpu.pc = low | high << 8;
}

// With break detection the BRK stops the run instead of interrupting:
// the R65C02 build enters the monitor by step mode, the NMOS build ends the
// run and so returns to its monitor.
static inline void brk()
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
    enter_interrupt(0xFFFE);
}

#if VANDOR_BUILD == 8
// execute_instruction reaches the NMOS routine per opcode through the
// opcode table's handler column; the run loop inlines the same bodies
// instead (the table is constant, so both do the same), and leaves the
// opcodes the NMOS part lacks to their handler, report_invalid_opcode.
#define NMOS_CASE_1(op, body) case 0x##op: body; return;
#define NMOS_CASE_0(op, body)
CORE_INLINE void dispatch_instruction(uint8_t opcode)
{
    switch (opcode) {
#define INSTRUCTION(op, mnemonic, mode, nmos, body) NMOS_CASE_##nmos(op, body)
#include "emulator/cpu/core_instructions.h"
#undef INSTRUCTION
    default:
        opcode_table[opcode].handler();
        return;
    }
}
#undef NMOS_CASE_1
#undef NMOS_CASE_0
#else
CORE_INLINE void dispatch_instruction(uint8_t opcode)
{
    switch (opcode) {
#define INSTRUCTION(op, mnemonic, mode, nmos, body) case 0x##op: body; return;
#include "emulator/cpu/core_instructions.h"
#undef INSTRUCTION
    }
}
#endif
