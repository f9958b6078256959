// The devices' side of the processor's cycle count (cpu_cycles, cpu.h): the
// cycle by which the run loop must next look beyond the processor, and the
// devices' turn then.  What each device does in its turn is the device's
// own file; this only joins them to the run loop.
#pragma once
#include <atomic>
#include <cstdint>

// Before the first instruction that starts at or after this cycle
// (cpu_cycles >= device_deadline) the run loop leaves its instructions for
// its out-of-line work: machine_catch_up(), then the host's turn, function
// keys, interrupts and debug stops as they are due.  It is the one test the
// loop makes per instruction, so everything that needs the loop lowers it:
// a device by machine_wake_at (also from inside read_byte or write_byte),
// anything else, from any thread, by machine_request_attention.  Nothing but
// machine_catch_up raises it; the run loop then lowers it again to its own
// next turn.
extern std::atomic<uint64_t> device_deadline;

// The processor's cycle count and the cycle of the bus access in hand, as
// the devices time themselves by them.  Defined by the processor, which is
// above the machine (emulator/cpu/cpu.h says what they count).
extern uint64_t cpu_cycles;
uint64_t cpu_access_cycle();

inline void machine_wake_at(uint64_t cycle)
{
    if (cycle < device_deadline.load(std::memory_order_relaxed))
        device_deadline.store(cycle, std::memory_order_relaxed);
}

// The loop looks before its next instruction: a key, a stop, and an
// interrupt request raised in irq_lines (machine.h) while instructions run.
inline void machine_request_attention()
{
    device_deadline.store(0, std::memory_order_relaxed);
}

// The devices bring themselves up to cpu_cycles (timers, the field sync, the
// speaker's samples, the tape clock) and set device_deadline to the next
// cycle any of them needs, UINT64_MAX if none.  Called at every pass of the
// loop's out-of-line work, which is at least whenever the devices' deadline
// has come and may be sooner (the host's turns, keys, debug stepping).
void machine_catch_up();
