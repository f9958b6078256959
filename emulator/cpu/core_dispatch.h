// The addressing modes and operations of the instruction set, and the
// dispatch of one opcode, as inline code on the registers passed in:
// core_execute.cpp builds execute_instruction from it, and the run loops
// inline it on a local copy of the registers that the compiler can keep in
// host registers.
// The order of read_byte/write_byte calls is behaviour (I/O reads have side
// effects), so every multi-access expression below is sequenced explicitly.
//
// The bodies take the registers as `auto& cpu`; the type says the machine
// model.  CoreRegisters<MACHINE_ATOM> runs the chips as they are (cycle
// extras, B and bit 5, the chips' decimal mode, the JMP (abs) page wrap on
// the NMOS part); CoreRegisters<MACHINE_CLASSIC> and the process-wide
// CpuState run the classic model.
#pragma once
#include <concepts>
#include <type_traits>

#include "emulator/cpu/core_cycles.h"
#include "emulator/cpu/core_decimal.h"
#include "emulator/cpu/cpu.h"
#include "emulator/cpu/opcode_table.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/machine/fetch_window.h"
#include "emulator/machine/machine_clock.h"
#include "emulator/machine/machine_model.h"
#include "emulator/machine/memory.h"

// Every helper that takes the registers is forced inline: in the big
// dispatch switch the compiler would otherwise keep some as calls, and one
// call that takes the address of the run loop's registers (BRK's, once)
// makes GCC keep all of them in memory for the whole loop.
#define CORE_INLINE [[gnu::always_inline]] static inline

// The registers as execute_instruction and the run loops hold them, with
// the cycle count at the start of the instruction plus what the body adds.
// With DIRECT_FETCH (the run loops, while the instruction lies in the fetch
// window, see fetch_window.h) opcode and operand bytes are read from
// atom_memory directly instead of through read_byte.  There PC
// is held in 32 bits: it indexes memory without a zero extension, and a
// branch or return past either end of the address space leaves it outside
// every window, so the run loop's window test, which comes before each
// instruction anyway, brings it back into 16 bits (instruction_loop.h).
template <MachineModel MODEL, bool DIRECT_FETCH = false>
struct CoreRegisters {
    std::conditional_t<DIRECT_FETCH, uint32_t, uint16_t> pc;
    uint8_t sp, a, x, y, p;
    // N and Z as the result they come from (see status() below); the bits
    // in p are then stale.
    uint16_t nz;
    // The run loops: the opcode in hand, a constant in each body, which
    // reaches run_control.current_opcode only before something may read it
    // (publish_opcode) instead of at every instruction.
    uint8_t opcode;
    uint64_t cycles;
};

template <typename Registers>
struct CoreTraits {
    static constexpr bool chip_exact = false, direct_fetch = false;
};

template <MachineModel MODEL, bool DIRECT_FETCH>
struct CoreTraits<CoreRegisters<MODEL, DIRECT_FETCH>> {
    static constexpr bool chip_exact = MODEL == MACHINE_ATOM, direct_fetch = DIRECT_FETCH;
};

template <typename Registers>
inline constexpr bool chip_exact = CoreTraits<std::remove_cvref_t<Registers>>::chip_exact;
template <typename Registers>
inline constexpr bool direct_fetch = CoreTraits<std::remove_cvref_t<Registers>>::direct_fetch;
#define CHIP_EXACT(cpu) chip_exact<decltype(cpu)>

// The atom model's extra cycles; nothing in the classic model.
template <typename Registers>
CORE_INLINE void add_cycles(Registers& cpu, unsigned count)
{
    if constexpr (chip_exact<Registers>)
        cpu.cycles += count;
    else
        (void)cpu, (void)count;
}

// The process-wide record runs whichever model is chosen (the run loop's
// out-of-line work takes the disk interrupt on it).
template <typename Registers>
CORE_INLINE bool atom_flags(const Registers&)
{
    if constexpr (chip_exact<Registers>)
        return true;
    else if constexpr (std::is_same_v<std::remove_cvref_t<Registers>, CpuState>)
        return machine_model == MACHINE_ATOM;
    else
        return false;
}

// Every access of the instruction bodies.  The decoder behind read_byte
// and write_byte, and the devices behind it, read cpu_cycles: the run loop
// (with the same test as read_byte and write_byte in memory.h)
// keeps the count in a host register and brings cpu_cycles up to date on
// that path only, before the call (plain memory never looks at it).  While
// an instruction runs through the decoder, cpu_cycles is therefore the cycle
// of its opcode fetch plus the extra cycles it has taken so far.
template <typename Registers>
CORE_INLINE void publish_cycles(const Registers& cpu)
{
    if constexpr (!std::is_same_v<std::remove_cvref_t<Registers>, CpuState>)
        cpu_cycles = cpu.cycles;
    else
        (void)cpu;
}

// Outside the emulator (tools and tests with a memory of their own) every
// access may be watched, so the count is published before each.
template <typename Registers>
CORE_INLINE void publish_cycles_unless_inline(const Registers& cpu)
{
#ifdef VANDOR_INLINE_MEMORY
    (void)cpu;
#else
    publish_cycles(cpu);
#endif
}

template <typename Registers>
CORE_INLINE void publish_opcode(const Registers& cpu)
{
    if constexpr (direct_fetch<Registers>)
        run_control.current_opcode = cpu.opcode;
    else
        (void)cpu;
}

CORE_INLINE uint8_t bus_read(auto& cpu, uint16_t address)
{
#ifdef VANDOR_INLINE_MEMORY
    if constexpr (direct_fetch<decltype(cpu)>) {
        uint32_t at = address;
        if (plain_pages[at >> 8] & PAGE_READ_PLAIN) [[likely]]
            return atom_memory[at];
        publish_cycles(cpu);
        publish_opcode(cpu);
        return read_byte_decoded(address);
    }
#endif
    publish_cycles(cpu);
    return read_byte(address);
}

CORE_INLINE void bus_write(auto& cpu, uint16_t address, uint8_t value)
{
#ifdef VANDOR_INLINE_MEMORY
    if constexpr (direct_fetch<decltype(cpu)>) {
        uint32_t at = address;
        if (plain_pages[at >> 8] & PAGE_WRITE_PLAIN) [[likely]] {
            atom_memory[at] = value;
            return;
        }
        publish_cycles(cpu);
        publish_opcode(cpu);
        write_byte_decoded(address, value);
        return;
    }
#endif
    publish_cycles(cpu);
    write_byte(address, value);
}

// Zero page (an address of type uint8_t) never reaches the decoder, as
// with read_byte and write_byte (memory.h).
template <std::same_as<uint8_t> ZeroPage>
CORE_INLINE uint8_t bus_read(auto& cpu, ZeroPage address)
{
    publish_cycles_unless_inline(cpu);
    return read_byte(address);
}

template <std::same_as<uint8_t> ZeroPage>
CORE_INLINE void bus_write(auto& cpu, ZeroPage address, uint8_t value)
{
    publish_cycles_unless_inline(cpu);
    write_byte(address, value);
}

// The stack and the interrupt entry on the registers in hand; push_byte,
// pull_byte and enter_interrupt are these on the process-wide record.
CORE_INLINE void stack_push(auto& cpu, uint8_t value)
{
    stack_write(cpu.sp, value);
    cpu.sp--;
}

CORE_INLINE uint8_t stack_pull(auto& cpu)
{
    cpu.sp++;
    return stack_read(cpu.sp);
}

// Classic: P goes on the stack as it is (B is a real bit there and the
// interrupt neither sets nor clears it) and D is left alone.  The chips
// push bit 5 set and B clear; the 65C02 also clears D.  The entry's own
// cycles are the caller's: BRK counts them in its opcode.
CORE_INLINE void take_interrupt(auto& cpu, uint16_t vector)
{
    bool atom = atom_flags(cpu);
    stack_push(cpu, cpu.pc >> 8);
    stack_push(cpu, cpu.pc & 0xFF);
    stack_push(cpu, atom ? uint8_t((status(cpu) | FLAG_5) & ~FLAG_B) : status(cpu));
    uint8_t low = bus_read(cpu, vector);
    uint8_t high = bus_read(cpu, vector + 1);
    cpu.pc = low | high << 8;
    cpu.p |= FLAG_I;
#if VANDOR_BUILD != 8
    if (atom)
        cpu.p &= ~FLAG_D;
#endif
}

// An IRQ or NMI from outside: the entry and, in the atom model, its cycles.
CORE_INLINE void interrupt_entry(auto& cpu, uint16_t vector)
{
    take_interrupt(cpu, vector);
    add_cycles(cpu, INTERRUPT_CYCLES);
}

// N and Z.  The process-wide record keeps them as bits of P.  The
// instruction bodies' registers keep them as the 16-bit `nz`: Z is set when
// its low byte is 0, N when bit 7 or bit 8 is set.  A result byte is then
// stored as it is, without merging two bits into P, which would make each
// instruction wait for the P of the one before; BIT, whose N comes from
// another byte than its Z, sets bit 8 for N.
template <typename Registers>
inline constexpr bool lazy_nz = !std::is_same_v<std::remove_cvref_t<Registers>, CpuState>;

template <typename Registers>
CORE_INLINE bool flag_n(const Registers& cpu)
{
    if constexpr (lazy_nz<Registers>)
        return cpu.nz & 0x180;
    else
        return cpu.p & FLAG_N;
}

template <typename Registers>
CORE_INLINE bool flag_z(const Registers& cpu)
{
    if constexpr (lazy_nz<Registers>)
        return uint8_t(cpu.nz) == 0;
    else
        return cpu.p & FLAG_Z;
}

template <typename Registers>
CORE_INLINE void set_nz(Registers& cpu, bool n, bool z)
{
    if constexpr (lazy_nz<Registers>)
        cpu.nz = uint16_t((n ? 0x100 : 0) | (z ? 0 : 1));
    else
        cpu.p = uint8_t((cpu.p & ~(FLAG_N | FLAG_Z)) | (n ? FLAG_N : 0) | (z ? FLAG_Z : 0));
}

// P as a whole, and P set as a whole.
template <typename Registers>
CORE_INLINE uint8_t status(const Registers& cpu)
{
    if constexpr (lazy_nz<Registers>)
        return uint8_t((cpu.p & ~(FLAG_N | FLAG_Z)) | (flag_n(cpu) ? FLAG_N : 0) | (flag_z(cpu) ? FLAG_Z : 0));
    else
        return cpu.p;
}

template <typename Registers>
CORE_INLINE void set_status(Registers& cpu, uint8_t p)
{
    cpu.p = p;
    if constexpr (lazy_nz<Registers>)
        set_nz(cpu, p & FLAG_N, p & FLAG_Z);
}

// Field by field, so that the compiler keeps each register on its own.
CORE_INLINE void copy_registers(auto& to, const auto& from)
{
    to.pc = from.pc;
    to.sp = from.sp;
    to.a = from.a;
    to.x = from.x;
    to.y = from.y;
    set_status(to, status(from));
}

// The report reads the registers from the process-wide record.
CORE_INLINE void invalid_opcode(auto& cpu)
{
    copy_registers(::cpu, cpu);
    publish_cycles(cpu);
    publish_opcode(cpu);
    report_invalid_opcode();
    copy_registers(cpu, ::cpu);
}

CORE_INLINE uint8_t fetch(auto& cpu)
{
    if constexpr (direct_fetch<decltype(cpu)>)
        return atom_memory[cpu.pc++];
    else
        return bus_read(cpu, cpu.pc++);
}

CORE_INLINE uint16_t fetch_word(auto& cpu)
{
    uint8_t low = fetch(cpu);
    uint8_t high = fetch(cpu);
    return low | high << 8;
}

// The pointer's high byte comes from the next address without any page
// correction, in page 0 (wrapping at FF) as in the rest of memory.
CORE_INLINE uint16_t zero_page_pointer(auto& cpu, uint8_t at)
{
    uint8_t low = bus_read(cpu, at);
    uint8_t high = bus_read(cpu, uint8_t(at + 1));
    return low | high << 8;
}

CORE_INLINE uint16_t pointer(auto& cpu, uint16_t at)
{
    uint8_t low = bus_read(cpu, at);
    uint8_t high = bus_read(cpu, uint16_t(at + 1));
    return low | high << 8;
}

// Indexing that carries into the next page costs the chips a cycle on reads
// (and, on the 65C02, on the shifts and rotates of abs,X).
CORE_INLINE uint16_t indexed(auto& cpu, uint16_t base, uint8_t index, bool timed)
{
    uint16_t ea = uint16_t(base + index);
    if (timed)
        add_cycles(cpu, ((base ^ ea) >> 8) & 1);
    return ea;
}

CORE_INLINE uint8_t immediate(auto& cpu) { return fetch(cpu); }
CORE_INLINE uint8_t ea_zp(auto& cpu) { return fetch(cpu); }
CORE_INLINE uint8_t ea_zpx(auto& cpu) { return uint8_t(fetch(cpu) + cpu.x); }
CORE_INLINE uint8_t ea_zpy(auto& cpu) { return uint8_t(fetch(cpu) + cpu.y); }
CORE_INLINE uint16_t ea_abs(auto& cpu) { return fetch_word(cpu); }
CORE_INLINE uint16_t ea_abx(auto& cpu) { return uint16_t(fetch_word(cpu) + cpu.x); }
CORE_INLINE uint16_t ea_aby(auto& cpu) { return uint16_t(fetch_word(cpu) + cpu.y); }
CORE_INLINE uint16_t ea_izx(auto& cpu) { return zero_page_pointer(cpu, uint8_t(fetch(cpu) + cpu.x)); }
CORE_INLINE uint16_t ea_izy(auto& cpu) { return uint16_t(zero_page_pointer(cpu, fetch(cpu)) + cpu.y); }
CORE_INLINE uint16_t ea_izp(auto& cpu) { return zero_page_pointer(cpu, fetch(cpu)); }
CORE_INLINE uint16_t ea_abx_read(auto& cpu) { return indexed(cpu, fetch_word(cpu), cpu.x, true); }
CORE_INLINE uint16_t ea_aby_read(auto& cpu) { return indexed(cpu, fetch_word(cpu), cpu.y, true); }
CORE_INLINE uint16_t ea_izy_read(auto& cpu) { return indexed(cpu, zero_page_pointer(cpu, fetch(cpu)), cpu.y, true); }
CORE_INLINE uint16_t ea_abx_shift(auto& cpu) { return indexed(cpu, fetch_word(cpu), cpu.x, VANDOR_BUILD != 8); }
CORE_INLINE uint16_t ea_iax(auto& cpu) { return pointer(cpu, uint16_t(fetch_word(cpu) + cpu.x)); }

// The NMOS part takes the high byte of a JMP (abs) pointer at xxFF from
// xx00, not from the next page; the classic model and the 65C02 do not.
CORE_INLINE uint16_t ea_ind(auto& cpu)
{
    uint16_t at = fetch_word(cpu);
    if (VANDOR_BUILD == 8 && CHIP_EXACT(cpu)) {
        uint8_t low = bus_read(cpu, at);
        uint8_t high = bus_read(cpu, uint16_t((at & 0xFF00) | ((at + 1) & 0x00FF)));
        return low | high << 8;
    }
    return pointer(cpu, at);
}

// A mask rather than a choice between two values, which GCC turns into a
// conditional move and two alternatives.
template <typename Registers>
CORE_INLINE void set_flag(Registers& cpu, uint8_t flag, bool on)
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
CORE_INLINE uint8_t nz(Registers& cpu, uint8_t value)
{
    if constexpr (lazy_nz<Registers>)
        cpu.nz = value;
    else
        cpu.p = (cpu.p & ~(FLAG_N | FLAG_Z)) | nz_flags.of[value];
    return value;
}

// Z alone (BIT #, TSB, TRB), N kept.
template <typename Registers>
CORE_INLINE void set_z(Registers& cpu, bool z)
{
    if constexpr (lazy_nz<Registers>)
        cpu.nz = uint16_t((flag_n(cpu) ? 0x100 : 0) | (z ? 0 : 1));
    else
        set_flag(cpu, FLAG_Z, z);
}

CORE_INLINE void ora(auto& cpu, uint8_t m) { cpu.a = nz(cpu, cpu.a | m); }
CORE_INLINE void ana(auto& cpu, uint8_t m) { cpu.a = nz(cpu, cpu.a & m); }
CORE_INLINE void eor(auto& cpu, uint8_t m) { cpu.a = nz(cpu, cpu.a ^ m); }

CORE_INLINE void bit(auto& cpu, uint8_t m)
{
    if constexpr (lazy_nz<decltype(cpu)>)
        cpu.nz = uint16_t((cpu.a & m) | (m & FLAG_N) << 1);
    else
        set_nz(cpu, m & FLAG_N, (cpu.a & m) == 0);
    set_flag(cpu, FLAG_V, m & FLAG_V);
}

CORE_INLINE void bit_immediate(auto& cpu, uint8_t m)
{
    set_z(cpu, (cpu.a & m) == 0);
}

CORE_INLINE void compare(auto& cpu, uint8_t r, uint8_t m)
{
    set_flag(cpu, FLAG_C, r >= m);
    nz(cpu, r - m);
}

// Decimal mode works on a copy of A and P, out of line (core_decimal.h).
CORE_INLINE void adc(auto& cpu, uint8_t m)
{
    if (cpu.p & FLAG_D) {
        Accumulator result;
        if constexpr (CHIP_EXACT(cpu))
            result = adc_decimal_chip({cpu.a, status(cpu)}, m);
        else
            result = adc_decimal_classic({cpu.a, status(cpu)}, m);
        cpu.a = result.a;
        set_status(cpu, result.p);
        add_cycles(cpu, VANDOR_BUILD != 8);
        return;
    }
    int s = cpu.a + m + (cpu.p & FLAG_C);
    uint8_t low = uint8_t(s);
    set_flag(cpu, FLAG_V, (~(cpu.a ^ m) & (cpu.a ^ low) & 0x80) != 0);
    set_flag(cpu, FLAG_C, s > 0xFF);
    cpu.a = nz(cpu, low);
}

CORE_INLINE void sbc(auto& cpu, uint8_t m)
{
    if (cpu.p & FLAG_D) {
        Accumulator result;
        if constexpr (CHIP_EXACT(cpu))
            result = sbc_decimal_chip({cpu.a, status(cpu)}, m);
        else
            result = sbc_decimal_classic({cpu.a, status(cpu)}, m);
        cpu.a = result.a;
        set_status(cpu, result.p);
        add_cycles(cpu, VANDOR_BUILD != 8);
        return;
    }
    int d = cpu.a - m - (1 - (cpu.p & FLAG_C));
    uint8_t low = uint8_t(d);
    set_flag(cpu, FLAG_V, ((cpu.a ^ m) & (cpu.a ^ low) & 0x80) != 0);
    set_flag(cpu, FLAG_C, d >= 0);
    cpu.a = nz(cpu, low);
}

// The shifts and steps as objects, so that modify() can take one.
inline constexpr auto asl = [](auto& cpu, uint8_t v) -> uint8_t {
    set_flag(cpu, FLAG_C, v & 0x80);
    return nz(cpu, v << 1);
};

inline constexpr auto lsr = [](auto& cpu, uint8_t v) -> uint8_t {
    set_flag(cpu, FLAG_C, v & 0x01);
    return nz(cpu, v >> 1);
};

inline constexpr auto rol = [](auto& cpu, uint8_t v) -> uint8_t {
    uint8_t carry_in = cpu.p & FLAG_C;
    set_flag(cpu, FLAG_C, v & 0x80);
    return nz(cpu, v << 1 | carry_in);
};

inline constexpr auto ror = [](auto& cpu, uint8_t v) -> uint8_t {
    uint8_t carry_in = cpu.p & FLAG_C;
    set_flag(cpu, FLAG_C, v & 0x01);
    return nz(cpu, v >> 1 | carry_in << 7);
};

inline constexpr auto inc = [](auto& cpu, uint8_t v) -> uint8_t { return nz(cpu, v + 1); };
inline constexpr auto dec = [](auto& cpu, uint8_t v) -> uint8_t { return nz(cpu, v - 1); };

// Read-modify-write: one read, one write, nothing in between.  Returns
// what was written, for the NMOS part's combined operations.  The address
// keeps its type (uint8_t in page 0, which never reaches the decoder), as
// with the loads and stores.
template <typename Address>
CORE_INLINE uint8_t modify(auto& cpu, Address ea, auto operation)
{
    uint8_t m = bus_read(cpu, ea);
    uint8_t result = operation(cpu, m);
    bus_write(cpu, ea, result);
    return result;
}

template <typename Address>
CORE_INLINE void tsb(auto& cpu, Address ea)
{
    uint8_t m = bus_read(cpu, ea);
    set_z(cpu, (cpu.a & m) == 0);
    bus_write(cpu, ea, m | cpu.a);
}

template <typename Address>
CORE_INLINE void trb(auto& cpu, Address ea)
{
    uint8_t m = bus_read(cpu, ea);
    set_z(cpu, (cpu.a & m) == 0);
    bus_write(cpu, ea, m & ~cpu.a);
}

template <typename Address>
CORE_INLINE void rmb(auto& cpu, Address ea, int bit_number)
{
    uint8_t m = bus_read(cpu, ea);
    bus_write(cpu, ea, m & ~(1 << bit_number));
}

template <typename Address>
CORE_INLINE void smb(auto& cpu, Address ea, int bit_number)
{
    uint8_t m = bus_read(cpu, ea);
    bus_write(cpu, ea, m | 1 << bit_number);
}

// The NMOS part's stable combined opcodes (core_undocumented.h).
CORE_INLINE void slo(auto& cpu, auto ea) { ora(cpu, modify(cpu, ea, asl)); }
CORE_INLINE void rla(auto& cpu, auto ea) { ana(cpu, modify(cpu, ea, rol)); }
CORE_INLINE void sre(auto& cpu, auto ea) { eor(cpu, modify(cpu, ea, lsr)); }
CORE_INLINE void rra(auto& cpu, auto ea) { adc(cpu, modify(cpu, ea, ror)); }
CORE_INLINE void dcp(auto& cpu, auto ea) { compare(cpu, cpu.a, modify(cpu, ea, dec)); }
CORE_INLINE void isc(auto& cpu, auto ea) { sbc(cpu, modify(cpu, ea, inc)); }
CORE_INLINE void lax(auto& cpu, uint8_t m) { cpu.a = cpu.x = nz(cpu, m); }

CORE_INLINE void anc(auto& cpu, uint8_t m)
{
    ana(cpu, m);
    set_flag(cpu, FLAG_C, cpu.a & 0x80);
}

CORE_INLINE void alr(auto& cpu, uint8_t m) { cpu.a = lsr(cpu, cpu.a & m); }

// AND, then ROR A with C from bit 6 and V from bit 6 xor bit 5 of the
// result; in decimal mode the digits are then adjusted as the chip does.
CORE_INLINE void arr(auto& cpu, uint8_t m)
{
    uint8_t t = cpu.a & m;
    uint8_t r = uint8_t(t >> 1 | (cpu.p & FLAG_C) << 7);
    nz(cpu, r);
    if (!(cpu.p & FLAG_D)) {
        set_flag(cpu, FLAG_C, r & 0x40);
        set_flag(cpu, FLAG_V, ((r >> 6) ^ (r >> 5)) & 1);
        cpu.a = r;
        return;
    }
    set_flag(cpu, FLAG_V, (t ^ r) & 0x40);
    if ((t & 0x0F) + (t & 0x01) > 5)
        r = uint8_t((r & 0xF0) | ((r + 6) & 0x0F));
    bool carry = (t & 0xF0) + (t & 0x10) > 0x50;
    if (carry)
        r = uint8_t(r + 0x60);
    set_flag(cpu, FLAG_C, carry);
    cpu.a = r;
}

CORE_INLINE void sbx(auto& cpu, uint8_t m)
{
    uint8_t ax = cpu.a & cpu.x;
    set_flag(cpu, FLAG_C, ax >= m);
    cpu.x = nz(cpu, uint8_t(ax - m));
}

// A taken branch costs the chips a cycle, and one more into another page.
CORE_INLINE void branch_cycles(auto& cpu, uint16_t from)
{
    add_cycles(cpu, 1 + (((from ^ cpu.pc) >> 8) & 1));
}

// The R65C02 leaves the displacement of an untaken branch unread; the NMOS
// part reads it either way.  Both step PC over it.  BBR and BBS take their
// six cycles whichever way they go (`timed` false).
CORE_INLINE void branch(auto& cpu, bool taken, bool timed = true)
{
#if VANDOR_BUILD == 8
    (void)timed;   // the NMOS part has no BBR or BBS
    int8_t displacement = int8_t(fetch(cpu));
    if (taken) {
        // Kept a host branch rather than a conditional move: the host then
        // predicts the next opcode fetch instead of waiting for P.
        asm volatile("");
        uint16_t from = cpu.pc;
        cpu.pc = decltype(cpu.pc)(cpu.pc + displacement);
        branch_cycles(cpu, from);
    }
#else
    if (taken) {
        int8_t displacement = int8_t(fetch(cpu));
        uint16_t from = cpu.pc;
        cpu.pc = decltype(cpu.pc)(cpu.pc + displacement);
        if (timed)
            branch_cycles(cpu, from);
    } else {
        cpu.pc++;
    }
#endif
}

CORE_INLINE void bbr(auto& cpu, int bit_number)
{
    uint8_t m = bus_read(cpu, fetch(cpu));
    branch(cpu, !(m >> bit_number & 1), false);
}

CORE_INLINE void bbs(auto& cpu, int bit_number)
{
    uint8_t m = bus_read(cpu, fetch(cpu));
    branch(cpu, m >> bit_number & 1, false);
}

// The high target byte is read without stepping PC, so the pushed address
// is that of the instruction's last byte, which RTS steps over.
CORE_INLINE void jsr(auto& cpu)
{
    uint8_t low = fetch(cpu);
    uint8_t high = bus_read(cpu, cpu.pc);
    stack_push(cpu, cpu.pc >> 8);
    stack_push(cpu, cpu.pc & 0xFF);
    cpu.pc = low | high << 8;
}

CORE_INLINE void rts(auto& cpu)
{
    uint8_t low = stack_pull(cpu);
    uint8_t high = stack_pull(cpu);
    cpu.pc = decltype(cpu.pc)((low | high << 8) + 1);
}

// The chips have no B or bit 5 in P: PHP pushes both set, and what PLP and
// RTI pull keeps bit 5 set and B clear.  The classic model keeps P a plain
// byte.
CORE_INLINE void php(auto& cpu)
{
    stack_push(cpu, CHIP_EXACT(cpu) ? uint8_t(status(cpu) | FLAG_B | FLAG_5) : status(cpu));
}

CORE_INLINE uint8_t pulled_flags(auto& cpu, uint8_t value)
{
    return CHIP_EXACT(cpu) ? uint8_t((value | FLAG_5) & ~FLAG_B) : value;
}

CORE_INLINE void plp(auto& cpu)
{
    set_status(cpu, pulled_flags(cpu, stack_pull(cpu)));
}

CORE_INLINE void rti(auto& cpu)
{
    nmi_in_service = false;
    set_status(cpu, pulled_flags(cpu, stack_pull(cpu)));
    uint8_t low = stack_pull(cpu);
    uint8_t high = stack_pull(cpu);
    cpu.pc = low | high << 8;
}

// With break detection the BRK stops the run instead of interrupting:
// the R65C02 build enters the monitor by step mode, the NMOS build ends the
// run and so returns to its monitor.  The chips push P with B and bit 5
// set and keep neither in P; the classic model sets B in P.
CORE_INLINE void brk(auto& cpu)
{
    if constexpr (!CHIP_EXACT(cpu))
        cpu.p |= FLAG_B;
    cpu.pc++;
    if (run_control.break_detect && !run_control.continue_after_brk) {
#if VANDOR_BUILD == 8
        run_control.stop_requested = true;
        machine_request_attention();   // the run loop stops before the next instruction
#else
        run_control.step_mode = true;
#endif
        cpu.p |= FLAG_I;
        return;
    }
    run_control.continue_after_brk = false;
    if (nmi_in_service) nmi_left_by_brk = true;
    nmi_in_service = false;
    if constexpr (CHIP_EXACT(cpu)) {
        stack_push(cpu, cpu.pc >> 8);
        stack_push(cpu, cpu.pc & 0xFF);
        stack_push(cpu, uint8_t(status(cpu) | FLAG_B | FLAG_5));
        uint8_t low = bus_read(cpu, 0xFFFE);
        uint8_t high = bus_read(cpu, 0xFFFF);
        cpu.pc = low | high << 8;
        cpu.p |= FLAG_I;
#if VANDOR_BUILD != 8
        cpu.p &= ~FLAG_D;
#endif
    } else {
        take_interrupt(cpu, 0xFFFE);
    }
}

// Which opcodes the main list holds for this processor: build 8 has the
// rows marked nmos, build 9 every row but the undefined (INV) ones, which
// the classic model still reports as invalid and the atom model runs from
// core_undefined.h.  CHIP_HAS(mode, nmos, text) keeps the text for a row
// the chip has; CHIP_LACKS for one it has not.
#define CORE_KEEP(...) __VA_ARGS__
#define CORE_DROP(...)
#if VANDOR_BUILD == 8
#define CORE_NMOS_HAS_1 CORE_KEEP
#define CORE_NMOS_HAS_0 CORE_DROP
#define CORE_NMOS_LACKS_1 CORE_DROP
#define CORE_NMOS_LACKS_0 CORE_KEEP
#define CHIP_HAS(mode, nmos, ...) CORE_NMOS_HAS_##nmos(__VA_ARGS__)
#define CHIP_LACKS(mode, nmos, ...) CORE_NMOS_LACKS_##nmos(__VA_ARGS__)
#define CORE_UNDOCUMENTED_LIST "emulator/cpu/core_undocumented.h"
#else
#define CORE_CMOS_HAS_IMP CORE_KEEP
#define CORE_CMOS_HAS_ACC CORE_KEEP
#define CORE_CMOS_HAS_IMM CORE_KEEP
#define CORE_CMOS_HAS_ZP CORE_KEEP
#define CORE_CMOS_HAS_ZPX CORE_KEEP
#define CORE_CMOS_HAS_ZPY CORE_KEEP
#define CORE_CMOS_HAS_ABS CORE_KEEP
#define CORE_CMOS_HAS_ABX CORE_KEEP
#define CORE_CMOS_HAS_ABY CORE_KEEP
#define CORE_CMOS_HAS_IZX CORE_KEEP
#define CORE_CMOS_HAS_IZY CORE_KEEP
#define CORE_CMOS_HAS_IZP CORE_KEEP
#define CORE_CMOS_HAS_IND CORE_KEEP
#define CORE_CMOS_HAS_IAX CORE_KEEP
#define CORE_CMOS_HAS_REL CORE_KEEP
#define CORE_CMOS_HAS_ZPR CORE_KEEP
#define CORE_CMOS_HAS_INV CORE_DROP
#define CHIP_HAS(mode, nmos, ...) CORE_CMOS_HAS_##mode(__VA_ARGS__)
#define CHIP_LACKS(mode, nmos, ...) CORE_CMOS_LACKS_##mode(__VA_ARGS__)
#define CORE_CMOS_LACKS_IMP CORE_DROP
#define CORE_CMOS_LACKS_ACC CORE_DROP
#define CORE_CMOS_LACKS_IMM CORE_DROP
#define CORE_CMOS_LACKS_ZP CORE_DROP
#define CORE_CMOS_LACKS_ZPX CORE_DROP
#define CORE_CMOS_LACKS_ZPY CORE_DROP
#define CORE_CMOS_LACKS_ABS CORE_DROP
#define CORE_CMOS_LACKS_ABX CORE_DROP
#define CORE_CMOS_LACKS_ABY CORE_DROP
#define CORE_CMOS_LACKS_IZX CORE_DROP
#define CORE_CMOS_LACKS_IZY CORE_DROP
#define CORE_CMOS_LACKS_IZP CORE_DROP
#define CORE_CMOS_LACKS_IND CORE_DROP
#define CORE_CMOS_LACKS_IAX CORE_DROP
#define CORE_CMOS_LACKS_REL CORE_DROP
#define CORE_CMOS_LACKS_ZPR CORE_DROP
#define CORE_CMOS_LACKS_INV CORE_KEEP
#define CORE_UNDOCUMENTED_LIST "emulator/cpu/core_undefined.h"
#endif

// One opcode and its base cycles.  The classic NMOS build leaves the
// opcodes the part lacks to their handler, report_invalid_opcode; the
// atom model runs them from the undocumented list.
template <MachineModel MODEL>
CORE_INLINE void dispatch_instruction(CoreRegisters<MODEL>& cpu, uint8_t opcode)
{
    constexpr const CycleTable& cycles = base_cycles<MODEL>;
    if constexpr (MODEL == MACHINE_ATOM) {
        switch (opcode) {
#define INSTRUCTION(op, mnemonic, mode, nmos, body) \
    CHIP_HAS(mode, nmos, case 0x##op: body; cpu.cycles += cycles.of[0x##op]; return;)
#include "emulator/cpu/core_instructions.h"
#undef INSTRUCTION
#define UNDOCUMENTED(op, mnemonic, mode, body) \
    case 0x##op: body; cpu.cycles += cycles.of[0x##op]; return;
#include CORE_UNDOCUMENTED_LIST
#undef UNDOCUMENTED
        }
    } else {
        switch (opcode) {
#if VANDOR_BUILD == 8
#define INSTRUCTION(op, mnemonic, mode, nmos, body) \
    CHIP_HAS(mode, nmos, case 0x##op: body; cpu.cycles += cycles.of[0x##op]; return;)
#else
#define INSTRUCTION(op, mnemonic, mode, nmos, body) \
    case 0x##op: body; cpu.cycles += cycles.of[0x##op]; return;
#endif
#include "emulator/cpu/core_instructions.h"
#undef INSTRUCTION
        }
#if VANDOR_BUILD == 8
        copy_registers(::cpu, cpu);
        opcode_table[opcode].handler();
        copy_registers(cpu, ::cpu);
        cpu.cycles += cycles.of[opcode];
#endif
    }
}
