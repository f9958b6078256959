// The PC's monitor and keyboard as one SDL2 window.  The emulator runs on
// its own thread; this thread reads video memory as the CGA's CRT controller
// does, once a display frame, draws only what changed, and feeds key
// presses to the keyboard port through the typing queue.  The window's own
// keys: F10 typing or direct keys, F11 full screen, F12 paced or unpaced,
// Shift+Insert pastes.
#include "emulator/pc/window.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/host_services.h"
#include "emulator/pc/pc.h"
#include "emulator/pc/program_name.h"
#include "emulator/pc/render.h"
#include "emulator/pc/typing.h"

// A PC monitor shows 640x400 (or 320x200) on a 4:3 tube.
constexpr int PICTURE_WIDTH = 640;
constexpr int PICTURE_HEIGHT = 480;
constexpr Uint32 FRAME_MS = 20;   // when the display does not say its refresh
constexpr Uint32 TITLE_MS = 250;  // how often the title looks at the run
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
    unsigned chosen_speed;       // what F12 goes back to from unpaced
    ShownScreen shown;
    std::string title;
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

static void send_scan_code(uint16_t code, bool released) { typing_key_event(code, released); }

static void set_full_screen(WindowState& w, bool on) {
    if (SDL_SetWindowFullscreen(w.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    w.full_screen = on;
    // A window manager that ignores the full-screen request leaves SDL with
    // a size the window never took; asking for the window's own size again
    // brings the two back together.
    if (!on) SDL_SetWindowSize(w.window, PICTURE_WIDTH * w.scale, PICTURE_HEIGHT * w.scale);
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    w.shown.valid = false;   // the new surface needs a picture
}

// The pasted text goes to the Atom as the script's `type` would type it.
static void paste_clipboard() {
    if (!SDL_HasClipboardText()) return;
    char* text = SDL_GetClipboardText();
    if (text) typing_queue_text(text, strlen(text));
    SDL_free(text);
}

static std::string window_title() {
    std::string title = WINDOW_TITLE;
    const std::string profile = profile_label();
    if (!profile.empty()) title += " - " + profile;
    title += std::string(" - ") + machine_model_name();
    const unsigned speed = emulation_speed();
    if (speed == 0) title += " - unpaced (F12)";
    else title += " - " + std::to_string(speed) + " MHz (F12)";
    title += typing_mode() == KEYS_TYPING ? " - typing keys (F10)" : " - direct keys (F10)";
    if (host_run_paused()) title += " - paused";
    return title;
}

static void show_title(WindowState& w) {
    std::string title = window_title();
    if (title == w.title) return;
    w.title = title;
    SDL_SetWindowTitle(w.window, title.c_str());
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
    const bool press = key.type == SDL_KEYDOWN && !key.repeat;
    if (scancode == SDL_SCANCODE_F11) {
        if (press) set_full_screen(w, !w.full_screen);
        return;
    }
    if (scancode == SDL_SCANCODE_F10) {
        if (press) typing_set_mode(typing_mode() == KEYS_TYPING ? KEYS_DIRECT : KEYS_TYPING);
        show_title(w);
        return;
    }
    if (scancode == SDL_SCANCODE_F12 && (key.keysym.mod & KMOD_CTRL)) {
        // Ctrl-F12 saves the machine's state to vandor.state, Ctrl-Shift-F12 loads it.
        if (press) host_state_key_request((key.keysym.mod & KMOD_SHIFT) ? HOST_STATE_LOAD : HOST_STATE_SAVE);
        return;
    }
    if (scancode == SDL_SCANCODE_F12) {
        if (press) request_emulation_speed(emulation_speed() == 0 ? w.chosen_speed : 0);
        return;
    }
    if (scancode == SDL_SCANCODE_INSERT && (SDL_GetModState() & KMOD_SHIFT)) {
        if (press) paste_clipboard();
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
            w.shown.valid = false;
        break;
    default:
        break;
    }
}

// Draws what changed since the last frame, and nothing when nothing did;
// the cursor and blinking characters count only on the text screen.
static void show_screen(WindowState& w, std::vector<uint32_t>& pixels) {
    const Uint32 now = SDL_GetTicks();
    const bool cursor = (now / CURSOR_PHASE_MS) % 2 == 0;
    const bool blink = (now / CHARACTER_PHASE_MS) % 2 == 0;
    const bool redraw = !w.shown.valid;
    int first = 0, last = -1;
    if (!render_pc_changes(pixels.data(), w.shown, cursor, blink, &first, &last) && !redraw) return;
    if (last >= first) {
        const SDL_Rect lines{0, first, RENDER_WIDTH, last - first + 1};
        SDL_UpdateTexture(w.screen, &lines, pixels.data() + size_t(first) * RENDER_WIDTH,
                          RENDER_WIDTH * int(sizeof(uint32_t)));
    }
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.screen, nullptr, nullptr);
    SDL_RenderPresent(w.renderer);
}

// One frame of the display: its refresh rate where SDL knows it.
static Uint32 frame_ms(SDL_Window* window) {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30)
        return Uint32(1000 / mode.refresh_rate);
    return FRAME_MS;
}

static bool open_window(WindowState& w, int scale, bool full_screen) {
    w.window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                PICTURE_WIDTH * scale, PICTURE_HEIGHT * scale,
                                full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!w.window) return false;
    w.scale = scale;
    w.full_screen = full_screen;
    if (full_screen) SDL_ShowCursor(SDL_DISABLE);
    // Presented in step with the display's refresh where the renderer can
    // (no tearing); the software renderer, the default, keeps the window
    // small and GPU-free (SDL_RENDER_DRIVER chooses another).
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // SDL would otherwise probe OpenGL (and with it a whole GL driver) to
    // decide how to present the software renderer's picture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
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
    static WindowState w;   // the key table and the shown screen are too big for the stack
    w = WindowState{};
    w.chosen_speed = emulation_speed() != 0 ? emulation_speed() : 1;
    if (!open_window(w, window_scale(scale), full_screen)) {
        fprintf(stderr, PROGRAM_NAME ": cannot open the window: %s\n", SDL_GetError());
        close_window(w);
        SDL_Quit();
        return 1;
    }
    // Keys only: no text composition, whatever the host's input method.
    SDL_StopTextInput();
    const bool sound = sdl_audio_open();

    // Video memory is drawn once a frame, from what the Atom changed.
    video_draw_once_a_frame(true);
    EmulatorThread emulator{argc, argv, {false}, 0};
    std::thread thread(run_emulator_thread, &emulator);

    std::vector<uint32_t> pixels(RENDER_WIDTH * RENDER_HEIGHT);
    const Uint32 frame = frame_ms(w.window);
    Uint32 next_frame = SDL_GetTicks();
    Uint32 next_title = next_frame;
    while (!emulator.finished.load()) {
        const Uint32 now = SDL_GetTicks();
        SDL_Event event;
        const int wait = int(next_frame - now);
        if (SDL_WaitEventTimeout(&event, wait > 0 ? wait : 0)) {
            handle_event(w, event);
            while (SDL_PollEvent(&event)) handle_event(w, event);
        }
        if (int(SDL_GetTicks() - next_frame) >= 0) {
            video_request_frame();
            show_screen(w, pixels);
            next_frame += frame;
            // After a stall (window dragged, machine busy) start afresh
            // rather than drawing the missed frames.
            if (int(SDL_GetTicks() - next_frame) > int(frame)) next_frame = SDL_GetTicks() + frame;
        }
        if (int(SDL_GetTicks() - next_title) >= 0) {
            show_title(w);
            next_title = SDL_GetTicks() + TITLE_MS;
        }
    }
    thread.join();

    if (sound) sdl_audio_close();
    close_window(w);
    SDL_Quit();
    return emulator.exit_status;
}

extern "C" [[gnu::visibility("default")]] int vandor_window_main(int argc, char** argv, int scale, bool full_screen) {
    return run_window(argc, argv, scale, full_screen);
}
