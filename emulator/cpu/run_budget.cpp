// The host's turn in the run loop.  run_cpu counts one budget down per
// instruction; when it runs out the host gets control: the script's next
// step, the pacing against the wall clock, the check for a closed window.
// Unpaced and without a script the budget is large and costs nothing.
#include "emulator/cpu/run_budget.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "emulator/cpu/cpu.h"
#include "emulator/cpu/run_services.h"
#include "emulator/machine/video.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/typing.h"
#include "emulator/state/run_control.h"

uint32_t run_budget = 0;

namespace {
uint32_t budget_loaded = 0;
uint64_t instructions_before = 0;

std::atomic<unsigned> speed_multiple{0};
std::atomic<unsigned> speed_requested{0};
std::atomic<bool> speed_change{false};
uint64_t pace_base_cycles = 0;
std::chrono::steady_clock::time_point pace_base_time;

constexpr uint32_t FREE_RUN_BUDGET = 1u << 30;
constexpr uint32_t WINDOW_BUDGET = 20000;   // how soon a closed window is noticed
constexpr uint32_t PACE_BUDGET = 2000;      // a few milliseconds of Atom time
constexpr uint32_t AUTOSTART_BUDGET = 2000; // how soon the end of the boot is seen

uint32_t next_budget() {
    uint64_t budget = FREE_RUN_BUDGET;
    if (host_kind == HOST_WINDOW) budget = WINDOW_BUDGET;
    if (speed_multiple != 0) budget = std::min<uint64_t>(budget, PACE_BUDGET);
    if (host_kind == HOST_SCRIPT && !script_ended()) budget = std::min(budget, script_wait_left());
    if (autostart_pending()) budget = std::min<uint64_t>(budget, AUTOSTART_BUDGET);
    if (uint64_t typing_turn = typing_budget()) budget = std::min(budget, typing_turn);
    return static_cast<uint32_t>(budget);
}

void pace() {
    auto now = std::chrono::steady_clock::now();
    // One cycle of a 1 MHz Atom is 1000 ns; N times as fast, 1000/N ns.
    int64_t due_ns = static_cast<int64_t>((cpu_cycles - pace_base_cycles) * 1000 / speed_multiple);
    int64_t spent_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - pace_base_time).count();
    if (due_ns > spent_ns) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(due_ns - spent_ns));
    } else if (spent_ns - due_ns > 100000000) {
        // Far behind (a menu, the monitor, a slow host): count afresh
        // rather than race to catch up.
        restart_pacing();
    }
}
}  // namespace

uint64_t instructions_executed() { return instructions_before + (budget_loaded - run_budget); }

void rebudget() {
    instructions_before += budget_loaded - run_budget;
    budget_loaded = run_budget = next_budget();
}

void host_service() {
    // The countdown ran out: all of the loaded budget was executed.
    instructions_before += budget_loaded;
    budget_loaded = run_budget = 0;
    if (host_kind == HOST_SCRIPT && !script_ended() && script_wait_left() == 0) script_wait_over();
    if (host_kind == HOST_WINDOW && host_quit_requested()) run_control.stop_requested = true;
    if (autostart_pending()) autostart_poll();
    typing_service(instructions_before, false);
    video_flush_if_due();
    if (speed_change.exchange(false)) set_emulation_speed(speed_requested.load());
    if (host_kind == HOST_WINDOW) {
        if (HostStateKey key = host_state_key_take()) state_key(key == HOST_STATE_LOAD);
    }
    if (speed_multiple != 0) pace();
    budget_loaded = run_budget = next_budget();
}

void set_emulation_speed(unsigned multiple) {
    speed_multiple = multiple;
    restart_pacing();
}

unsigned emulation_speed() { return speed_multiple; }

void request_emulation_speed(unsigned multiple) {
    speed_requested.store(multiple);
    speed_change.store(true);
}

bool pacing_possible() { return speed_multiple != 0 || host_kind == HOST_WINDOW; }

void restart_pacing() {
    pace_base_time = std::chrono::steady_clock::now();
    pace_base_cycles = cpu_cycles;
}
