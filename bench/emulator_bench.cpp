// Headless speed of vandor's machine: instructions per second of a
// CPU-bound machine-code loop run through the real run loop, and the
// instructions and time from reset to the Atom BASIC prompt.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "emulator/cpu/cpu.h"
#include "emulator/cpu/run_budget.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/loaders/loaders.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"
#include "emulator/script/script.h"
#include "emulator/state/settings.h"

namespace {
void fresh_machine() {
    pc_reset_host();
    memory_reset();
    settings_reset();
    keyboard_reset();
    host_keyboard_reset();
    run_control_reset();
}

// 2900: a checksum-style loop over a page: loads, adds, stores, index and
// branch, with a counter in zero page; the mix of a typical Atom program.
const uint8_t busy_loop[] = {
    0xA2, 0x00,             // 2900 LDX #0
    0xBD, 0x00, 0x30,       // 2902 LDA 3000,X
    0x69, 0x01,             // 2905 ADC #1
    0x9D, 0x00, 0x30,       // 2907 STA 3000,X
    0xE8,                   // 290A INX
    0xD0, 0xF5,             // 290B BNE 2902
    0xE6, 0x80,             // 290D INC 80
    0x4C, 0x00, 0x29,       // 290F JMP 2900
};

void BM_CpuBoundLoop(benchmark::State& state) {
    const uint64_t instructions = static_cast<uint64_t>(state.range(0));
    char script_path[] = "/tmp/vandor_bench_XXXXXX";
    int fd = mkstemp(script_path);
    std::string script = "wait " + std::to_string(instructions) + "\n";
    if (fd < 0 || write(fd, script.data(), script.size()) != static_cast<ssize_t>(script.size())) {
        state.SkipWithError("cannot write the script");
        return;
    }
    close(fd);
    host_kind = HOST_SCRIPT;
    pc_skip_waits.store(true);
    uint64_t total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_machine();
        for (size_t i = 0; i < sizeof busy_loop; i++) write_byte(static_cast<uint16_t>(0x2900 + i), busy_loop[i]);
        settings.alt_boot_address = 0x2900;
        load_script(script_path);
        uint64_t before = instructions_executed();
        state.ResumeTiming();
        run_emulation();
        total += instructions_executed() - before;
    }
    unlink(script_path);
    state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CpuBoundLoop)->Arg(20000000)->Unit(benchmark::kMillisecond);

// From reset to the moment the kernel has printed the ">" prompt on the
// third row of the Atom screen.
void BM_ResetToBasicPrompt(benchmark::State& state) {
    uint64_t instructions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_machine();
        load_binary(ROMS_DIR "/akernel.rom", 0xF000);
        load_binary(ROMS_DIR "/abasic.rom", 0xC000);
        load_binary(ROMS_DIR "/afloat.rom", 0xD000);
        if (atom_memory[0xFFFD] == 0) {
            state.SkipWithError("Atom ROMs not found in " ROMS_DIR);
            return;
        }
        state.ResumeTiming();
        reset_cpu();
        instructions = 0;
        while (atom_memory[0x8040] != '>' && instructions < 50000000) {
            uint8_t opcode = read_byte(cpu.pc);
            cpu.pc = static_cast<uint16_t>(cpu.pc + 1);
            execute_instruction(opcode);
            instructions++;
        }
    }
    state.counters["instructions"] = static_cast<double>(instructions);
}
BENCHMARK(BM_ResetToBasicPrompt)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
