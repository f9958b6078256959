// The PC's monitor and keyboard as one SDL2 window.  The emulator runs on
// its own thread; this thread reads video memory as the CGA's CRT controller
// does, about 50 times a second, and feeds key presses to the keyboard port.
#include "emulator/pc/window.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "emulator/frontend/startup.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"
#include "emulator/pc/program_name.h"
#include "emulator/pc/render.h"

// A PC monitor shows 640x400 (or 320x200) on a 4:3 tube.
constexpr int PICTURE_WIDTH = 640;
constexpr int PICTURE_HEIGHT = 480;
constexpr Uint32 FRAME_MS = 20;
// The CGA blinks the cursor every 8 frames and characters every 16, at 60 Hz.
constexpr Uint32 CURSOR_PHASE_MS = 8 * 1000 / 60;
constexpr Uint32 CHARACTER_PHASE_MS = 16 * 1000 / 60;

#if VANDOR_BUILD == 8
static const char* const WINDOW_TITLE = "Vandor 0.8B";
#else
static const char* const WINDOW_TITLE = "Vandor 0.9";
#endif

struct EmulatorThread {
    int argc;
    char** argv;
    std::atomic<bool> finished;
    int exit_status;             // valid once finished
};

struct WindowState {
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* screen;
    int scale;                   // of the window when not full screen
    bool full_screen;
    bool quit_requested;
    bool key_held[SDL_NUM_SCANCODES];
    uint32_t shown_generation;
    bool shown_cursor, shown_blink, shown_once;
};

static void run_emulator_thread(EmulatorThread* thread) {
    thread->exit_status = emulator_session(thread->argc, thread->argv);
    thread->finished.store(true);
}

static int window_scale(int requested) {
    if (requested > 0) return requested;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    int scale = usable.w / PICTURE_WIDTH;
    if (usable.h / PICTURE_HEIGHT < scale) scale = usable.h / PICTURE_HEIGHT;
    return scale < 1 ? 1 : scale;
}

static void send_scan_code(uint16_t code, bool released) {
    if (code & PC_SCAN_EXTENDED) host_key_event(0xE0);
    host_key_event(uint8_t((code & 0x7F) | (released ? 0x80 : 0x00)));
}

static void set_full_screen(WindowState& w, bool on) {
    if (SDL_SetWindowFullscreen(w.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    w.full_screen = on;
    // A window manager that ignores the full-screen request leaves SDL with
    // a size the window never took; asking for the window's own size again
    // brings the two back together.
    if (!on) SDL_SetWindowSize(w.window, PICTURE_WIDTH * w.scale, PICTURE_HEIGHT * w.scale);
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    w.shown_once = false;   // the new surface needs a picture
}

// A key the window cannot see released (focus moved away) would stay held
// for the Atom, so the keyboard lets go of every key.
static void release_held_keys(WindowState& w) {
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        if (!w.key_held[scancode]) continue;
        w.key_held[scancode] = false;
        send_scan_code(pc_scan_code(scancode), true);
    }
}

static void handle_key(WindowState& w, const SDL_KeyboardEvent& key) {
    const SDL_Scancode scancode = key.keysym.scancode;
    if (scancode == SDL_SCANCODE_F11) {
        if (key.type == SDL_KEYDOWN && !key.repeat) set_full_screen(w, !w.full_screen);
        return;
    }
    const uint16_t code = pc_scan_code(scancode);
    if (code == 0 || scancode < 0 || scancode >= SDL_NUM_SCANCODES) return;
    // Held keys repeat their make code, as the keyboard's typematic does.
    const bool released = key.type == SDL_KEYUP;
    w.key_held[scancode] = !released;
    send_scan_code(code, released);
}

static void handle_event(WindowState& w, const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        // Closing the window (or a signal) ends the run as the File I/O
        // menu's Q does; the picture stays until the shut-down is done.
        if (!w.quit_requested) host_request_quit();
        w.quit_requested = true;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handle_key(w, event.key);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_held_keys(w);
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            w.shown_once = false;
        break;
    default:
        break;
    }
}

static void show_screen(WindowState& w, std::vector<uint32_t>& pixels) {
    const Uint32 now = SDL_GetTicks();
    const bool cursor = (now / CURSOR_PHASE_MS) % 2 == 0;
    const bool blink = (now / CHARACTER_PHASE_MS) % 2 == 0;
    const uint32_t generation = pc_video.generation.load();
    if (w.shown_once && generation == w.shown_generation && cursor == w.shown_cursor && blink == w.shown_blink)
        return;
    render_pc_screen(pixels.data(), cursor, blink);
    SDL_UpdateTexture(w.screen, nullptr, pixels.data(), RENDER_WIDTH * int(sizeof(uint32_t)));
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.screen, nullptr, nullptr);
    SDL_RenderPresent(w.renderer);
    w.shown_generation = generation;
    w.shown_cursor = cursor;
    w.shown_blink = blink;
    w.shown_once = true;
}

static bool open_window(WindowState& w, int scale, bool full_screen) {
    w.window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                PICTURE_WIDTH * scale, PICTURE_HEIGHT * scale,
                                full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!w.window) return false;
    w.scale = scale;
    w.full_screen = full_screen;
    if (full_screen) SDL_ShowCursor(SDL_DISABLE);
    w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (!w.renderer) return false;
    // The picture keeps its 4:3 shape and whole-number scale in any window
    // or full-screen size; the rest is black border.
    SDL_RenderSetLogicalSize(w.renderer, PICTURE_WIDTH, PICTURE_HEIGHT);
    SDL_RenderSetIntegerScale(w.renderer, SDL_TRUE);
    w.screen = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 RENDER_WIDTH, RENDER_HEIGHT);
    if (!w.screen) return false;
    SDL_SetTextureScaleMode(w.screen, SDL_ScaleModeNearest);
    return true;
}

static void close_window(WindowState& w) {
    if (w.screen) SDL_DestroyTexture(w.screen);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
}

int run_window(int argc, char** argv, int scale, bool full_screen) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, PROGRAM_NAME ": cannot open the display: %s\n", SDL_GetError());
        return 1;
    }
    static WindowState w;   // the key table is too big for the stack
    w = WindowState{};
    if (!open_window(w, window_scale(scale), full_screen)) {
        fprintf(stderr, PROGRAM_NAME ": cannot open the window: %s\n", SDL_GetError());
        close_window(w);
        SDL_Quit();
        return 1;
    }
    // Keys only: no text composition, whatever the host's input method.
    SDL_StopTextInput();
    const bool sound = sdl_audio_open();

    EmulatorThread emulator{argc, argv, {false}, 0};
    std::thread thread(run_emulator_thread, &emulator);

    std::vector<uint32_t> pixels(RENDER_WIDTH * RENDER_HEIGHT);
    Uint32 next_frame = SDL_GetTicks();
    while (!emulator.finished.load()) {
        const Uint32 now = SDL_GetTicks();
        SDL_Event event;
        const int wait = int(next_frame - now);
        if (SDL_WaitEventTimeout(&event, wait > 0 ? wait : 0)) {
            handle_event(w, event);
            while (SDL_PollEvent(&event)) handle_event(w, event);
        }
        if (int(SDL_GetTicks() - next_frame) >= 0) {
            show_screen(w, pixels);
            next_frame += FRAME_MS;
            // After a stall (window dragged, machine busy) start afresh
            // rather than drawing the missed frames.
            if (int(SDL_GetTicks() - next_frame) > int(FRAME_MS)) next_frame = SDL_GetTicks() + FRAME_MS;
        }
    }
    thread.join();

    if (sound) sdl_audio_close();
    close_window(w);
    SDL_Quit();
    return emulator.exit_status;
}
