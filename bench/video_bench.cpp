// The cost of the Atom screen's drawing on the emulator's thread: a text
// screen scrolled by writes to video memory, as the ROM scrolls it, drawn
// at every write (scripts, tests) and once a frame from the marked bytes
// (the window).  A frame comes every 100 scrolls, about what an unpaced
// PRINT loop manages in a 60th of a second; paced at 1 MHz it is under one.
#include <benchmark/benchmark.h>

#include "emulator/machine/machine.h"
#include "emulator/machine/machine_model.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/video.h"
#include "emulator/pc/host_services.h"
#include "emulator/pc/pc.h"

namespace {
void scroll_once(uint8_t fill) {
    for (uint16_t address = 0x8000; address < 0x81E0; address++) write_byte(address, read_byte(address + 32));
    for (uint16_t address = 0x81E0; address < 0x8200; address++) write_byte(address, fill);
}

void BM_ScrollAtomScreen(benchmark::State& state) {
    const bool once_a_frame = state.range(0) != 0;
    machine_model = state.range(1) ? MACHINE_ATOM : MACHINE_CLASSIC;
    pc_reset_host();
    reset_machine();
    set_screen_mode(0);   // the Atom screen shows
    video_draw_once_a_frame(once_a_frame);
    uint8_t fill = 0;
    int scrolls = 0;
    for (auto _ : state) {
        scroll_once(uint8_t(0x41 + fill++ % 26));
        if (++scrolls % 100 == 0) {
            video_request_frame();
            video_flush_if_due();
        }
    }
    video_draw_once_a_frame(false);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(once_a_frame ? "once a frame" : "every write") + ", " +
                   (state.range(1) ? "atom" : "classic"));
}
BENCHMARK(BM_ScrollAtomScreen)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});
}  // namespace

BENCHMARK_MAIN();
