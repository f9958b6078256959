// The window's host: keys from another thread reach the running machine,
// and closing the window ends the run, also while the emulator waits for
// a key in a menu.
#include <chrono>
#include <thread>

#include "emulator/cpu/run_loop.h"
#include "emulator/machine/video.h"
#include "frontend_fixture.h"

namespace {
class WindowHostTest : public FrontendFixture {
protected:
    void SetUp() override {
        FrontendFixture::SetUp();
        run_control_reset();
        // 2900: INC 3000; JMP 2900.
        const uint8_t loop[] = {0xEE, 0x00, 0x30, 0x4C, 0x00, 0x29};
        for (int i = 0; i < 6; i++) write_byte(static_cast<uint16_t>(0x2900 + i), loop[i]);
        settings.alt_boot_address = 0x2900;
        host_kind = HOST_WINDOW;
    }
    void TearDown() override {
        host_kind = HOST_MEMORY;
        host_keyboard_reset();
        FrontendFixture::TearDown();
    }
};

TEST_F(WindowHostTest, KeysFromTheWindowThreadAndQuitEndTheRun) {
    std::thread emulator(run_emulation);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    host_key_event(0x3D);   // F3 from this thread, held a while: the Atom screen
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    host_key_event(0xBD);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    host_request_quit();
    emulator.join();
    EXPECT_NE(atom_memory[0x3000], 0);       // the program ran
    EXPECT_TRUE(run_control.stop_requested);
    EXPECT_FALSE(keyboard_handler_installed());
    EXPECT_TRUE(screen80_active);            // the end of the run shows the text screen
    EXPECT_EQ(pc_video.mode, 3);
}

TEST_F(WindowHostTest, ClosingTheWindowWhileAMenuWaitsEndsTheProgram) {
    EXPECT_EXIT(
        {
            std::thread emulator(run_emulation);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            host_key_event(0x3B);   // F1, held a while: the help menu waits for a key
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            host_key_event(0xBB);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            host_request_quit();
            emulator.join();
        },
        ::testing::ExitedWithCode(0), "");
}
}  // namespace
