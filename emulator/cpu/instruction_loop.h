// The instruction loop of one machine model, included by run_loop.cpp once
// per model with LOOP_ATOM 0 (classic) or 1 (atom) and LOOP_NAME defined:
// the preprocessor, not a template, picks the opcodes' bodies, so that each
// loop holds only the bodies it can reach (unreachable bodies cost the
// others their host registers).  No include guard.
//
// While instructions run, the registers live in a local copy that the
// compiler keeps in host registers.  The process-wide record is brought up
// to date before anything else may read or change it (the host's turn, the
// function keys, the devices, the interrupts, the monitor, the trace line,
// the invalid-opcode report) and read back afterwards; memory and I/O
// accesses never touch it.  The cycle count is kept the same way and
// brought to cpu_cycles before anything out of line may read it (bus_read
// and bus_write do so before the decoder), and so is the opcode in hand
// (regs.opcode, a constant in each body) to run_control.current_opcode.
// One test before each instruction: the cycle count against
// device_deadline, which also stands for the host's turn, a stop, an
// interrupt request (arm_deadline) and for whatever asks for attention
// (machine_clock.h); the out-of-line work then looks at each cause in turn.
//
// Threaded: each opcode's body ends in its own copy of the loop's head and
// its own indirect jump, so the host's branch predictor learns which opcode
// tends to follow which.  The bodies name the registers `cpu`, which here
// is the local copy; the process-wide record is written ::cpu.
//
// Opcode and operands come straight from the fetch window (fetch_window.h)
// while the instruction lies in it: one subtraction and compare per
// instruction instead of a page lookup per byte.  Outside it the
// instruction goes through read_byte as everywhere else.
//
// FAST is vandor8's run mode: its own function keys, no debug checks and
// no previous_pc.  The classic NMOS build leaves the opcodes the part lacks
// to their handler in the opcode table (report_invalid_opcode); the atom
// model runs them from the undocumented list through execute_instruction.
#if LOOP_ATOM
#define LOOP_MODEL MACHINE_ATOM
#define LOOP_ROW(mode, nmos, ...) CHIP_HAS(mode, nmos, __VA_ARGS__)
#define LOOP_TABLE_ROW(op, mode, nmos) CHIP_HAS(mode, nmos, &&opcode_##op,) CHIP_LACKS(mode, nmos, &&out_of_line,)
#elif VANDOR_BUILD == 8
#define LOOP_MODEL MACHINE_CLASSIC
#define LOOP_ROW(mode, nmos, ...) CHIP_HAS(mode, nmos, __VA_ARGS__)
#define LOOP_TABLE_ROW(op, mode, nmos) CHIP_HAS(mode, nmos, &&opcode_##op,) CHIP_LACKS(mode, nmos, &&no_such_opcode,)
#else
#define LOOP_MODEL MACHINE_CLASSIC
#define LOOP_ROW(mode, nmos, ...) __VA_ARGS__
#define LOOP_TABLE_ROW(op, mode, nmos) &&opcode_##op,
#endif

template <bool FAST>
LOOP_OPTIMIZE void LOOP_NAME() {
    constexpr const CycleTable& base = base_cycles<LOOP_MODEL>;
#define INSTRUCTION(op, mnemonic, mode, nmos, body) LOOP_TABLE_ROW(op, mode, nmos)
    static const void* const bodies[256] = {
#include "emulator/cpu/core_instructions.h"
    };
#undef INSTRUCTION
    loop_this_pc = 0x00FF;
    CoreRegisters<LOOP_MODEL, true> regs;
    copy_registers(regs, ::cpu);
    regs.cycles = cpu_cycles;
    regs.opcode = run_control.current_opcode;
    auto& cpu = regs;
    uint32_t budget = run_budget;
    uint8_t opcode;
    bool budget_spent;
#define DISPATCH()                                                                          \
    do {                                                                                    \
        if constexpr (!FAST) {                                                              \
            run_control.previous_pc = loop_this_pc;                                         \
            loop_this_pc = regs.pc;                                                         \
        }                                                                                   \
        budget--;                                                                           \
        if (uint32_t(regs.pc) - fetch_window.start > fetch_window.limit) [[unlikely]] goto find_window;  \
        opcode = fetch(regs);                                                               \
        goto* bodies[opcode];                                                               \
    } while (0)
#define NEXT_INSTRUCTION()                                                                  \
    do {                                                                                    \
        if (regs.cycles >= device_deadline.load(std::memory_order_relaxed)) [[unlikely]] goto attention; \
        DISPATCH();                                                                         \
    } while (0)

    arm_deadline(!FAST);
    NEXT_INSTRUCTION();
#define INSTRUCTION(op, mnemonic, mode, nmos, body) \
    LOOP_ROW(mode, nmos, opcode_##op: regs.opcode = 0x##op; body; regs.cycles += base.of[0x##op]; NEXT_INSTRUCTION();)
#include "emulator/cpu/core_instructions.h"
#undef INSTRUCTION
#if LOOP_ATOM
    // The opcodes beyond the documented set, rare in real programs, run out
    // of line, so that their bodies take no host registers from the others.
out_of_line:
    run_control.current_opcode = regs.opcode = opcode;
    copy_registers(::cpu, regs);
    cpu_cycles = regs.cycles;
    execute_instruction(opcode);
    copy_registers(regs, ::cpu);
    regs.cycles = cpu_cycles;
    NEXT_INSTRUCTION();
#elif VANDOR_BUILD == 8
no_such_opcode:
    run_control.current_opcode = regs.opcode = opcode;
    copy_registers(::cpu, regs);
    cpu_cycles = regs.cycles;
    opcode_table[opcode].handler();
    copy_registers(regs, ::cpu);
    regs.cycles += base.of[opcode];
    NEXT_INSTRUCTION();
#endif
attention:
    run_control.current_opcode = regs.opcode;
    if (run_control.stop_requested) goto stopped;
    // The countdown is spent at 0, or below it when the host asked for its
    // turn before every instruction (a budget of 0).
    budget_spent = int32_t(budget) <= 0;
    run_budget = budget;
    copy_registers(::cpu, regs);
    cpu_cycles = regs.cycles;
    if constexpr (FAST) {
#if VANDOR_BUILD == 8
        if (attend_fast(budget_spent)) {
            copy_registers(regs, ::cpu);
            regs.cycles = cpu_cycles;
            budget = run_budget;
            goto stopped;
        }
#endif
    } else {
        attend(budget_spent);
    }
    arm_deadline(!FAST);
    copy_registers(regs, ::cpu);
    regs.cycles = cpu_cycles;
    budget = run_budget;
    DISPATCH();
find_window:
    regs.pc = uint16_t(regs.pc);   // a branch or return may have left it past either end
    if (fetch_window_find(regs.pc)) {
        opcode = fetch(regs);
        goto* bodies[opcode];
    }
    copy_registers(::cpu, regs);
    cpu_cycles = regs.cycles;
    checked_instruction();
    copy_registers(regs, ::cpu);
    regs.cycles = cpu_cycles;
    regs.opcode = run_control.current_opcode;
    NEXT_INSTRUCTION();
#undef NEXT_INSTRUCTION
#undef DISPATCH
stopped:
    (void)opcode;
    run_budget = budget;
    copy_registers(::cpu, regs);
    cpu_cycles = regs.cycles;
}

#undef LOOP_MODEL
#undef LOOP_ROW
#undef LOOP_TABLE_ROW
