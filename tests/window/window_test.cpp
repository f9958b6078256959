// The whole program in its window under Xvfb: the Atom's boot screen and the
// 80-column screen as the window shows them, keys typed through the X server,
// F3 between the screens, and a close that shuts the emulator down cleanly.
// Skips where Xvfb, xdotool, xwd or the Atom ROMs are missing.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "emulator/pc/psf_font.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The Atom's character glyphs 00-3F, lines 1-7 of the 8x12 cell, bit 4 the
// cell's pixel 2.  Reference data for reading the picture back.
const uint8_t atom_glyphs[64][7] = {
    {0x0E, 0x11, 0x01, 0x0F, 0x15, 0x15, 0x0E}, {0x04, 0x0A, 0x11, 0x11, 0x1F, 0x11, 0x11},
    {0x1E, 0x09, 0x09, 0x0E, 0x09, 0x09, 0x1E}, {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},
    {0x1E, 0x09, 0x09, 0x09, 0x09, 0x09, 0x1E}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}, {0x0F, 0x10, 0x10, 0x17, 0x11, 0x11, 0x0E},
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}, {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}, {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}, {0x0E, 0x11, 0x10, 0x0E, 0x01, 0x11, 0x0E},
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x11, 0x11, 0x11, 0x0A, 0x0A, 0x04, 0x04}, {0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11},
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}, {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}, {0x1E, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1E},
    {0x10, 0x10, 0x08, 0x04, 0x02, 0x01, 0x01}, {0x0F, 0x01, 0x01, 0x01, 0x01, 0x01, 0x0F},
    {0x04, 0x0E, 0x15, 0x04, 0x04, 0x04, 0x04}, {0x00, 0x04, 0x08, 0x1F, 0x08, 0x04, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04},
    {0x0A, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00}, {0x0A, 0x0A, 0x1B, 0x00, 0x1B, 0x0A, 0x0A},
    {0x04, 0x0F, 0x10, 0x0E, 0x01, 0x1E, 0x04}, {0x19, 0x19, 0x02, 0x04, 0x08, 0x13, 0x13},
    {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}, {0x04, 0x04, 0x04, 0x00, 0x00, 0x00, 0x00},
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}, {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08},
    {0x00, 0x04, 0x0E, 0x1F, 0x0E, 0x04, 0x00}, {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00},
    {0x00, 0x00, 0x00, 0x0C, 0x0C, 0x04, 0x08}, {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}, {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10},
    {0x04, 0x0A, 0x11, 0x11, 0x11, 0x0A, 0x04}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x0E, 0x01, 0x01, 0x1E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x04, 0x04, 0x04},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}, {0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x04, 0x08},
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}, {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00},
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}, {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},
};

constexpr uint32_t CGA_CYAN = 0x55FFFF;   // colour 1 of mode 4: the Atom's text
constexpr uint32_t TEXT_GREY = 0xAAAAAA;  // attribute 07

// The window's contents as xwd dumped them, in 0x00RRGGBB.
struct Capture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // The PC's 640x400 picture inside the 4:3 window: whole-number scale,
    // centred, 400 lines spread over 480.
    uint32_t pc_pixel(int x, int y) const {
        const int scale = std::min(width / 640, height / 480);
        const int left = (width - 640 * scale) / 2, top = (height - 480 * scale) / 2;
        const int wx = left + x * scale + scale / 2;
        const int wy = top + ((2 * y + 1) * 480 * scale) / 800;
        return pixels[size_t(wy) * width + wx];
    }
};

uint32_t big_endian(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

bool read_xwd(const std::string& path, Capture* capture) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (data.size() < 100) return false;
    auto field = [&](int index) { return big_endian(&data[size_t(index) * 4]); };
    const uint32_t header_size = field(0), width = field(4), height = field(5), byte_order = field(7);
    const uint32_t bits_per_pixel = field(11), bytes_per_line = field(12), colours = field(19);
    if (bits_per_pixel != 32) return false;
    const size_t start = header_size + size_t(colours) * 12;
    if (data.size() < start + size_t(bytes_per_line) * height) return false;
    capture->width = int(width);
    capture->height = int(height);
    capture->pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &data[start + size_t(y) * bytes_per_line + x * 4];
            const uint32_t value = byte_order == 0 ? uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]
                                                   : big_endian(p);
            capture->pixels[size_t(y) * width + x] = value & 0xFFFFFF;
        }
    return true;
}

bool write_png(const Capture& capture, const std::string& path) {
    std::vector<uint8_t> rgb;
    for (uint32_t pixel : capture.pixels) {
        rgb.push_back(uint8_t(pixel >> 16));
        rgb.push_back(uint8_t(pixel >> 8));
        rgb.push_back(uint8_t(pixel));
    }
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(capture.width);
    image.height = uint32_t(capture.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), capture.width * 3, nullptr) != 0;
}

// The Atom's 32x16 text screen read back from the picture (mode 4, cells of
// 8x12 CGA pixels from (32, 4)); '~' where a cell matches no glyph.
std::vector<std::string> atom_text(const Capture& capture) {
    std::vector<std::string> rows;
    for (int row = 0; row < 16; ++row) {
        std::string text;
        for (int column = 0; column < 32; ++column) {
            uint8_t lines[7];
            for (int line = 0; line < 7; ++line) {
                lines[line] = 0;
                for (int dot = 0; dot < 5; ++dot) {
                    const int x = 32 + 8 * column + 2 + dot, y = 4 + 12 * row + 1 + line;
                    if (capture.pc_pixel(2 * x, 2 * y) == CGA_CYAN) lines[line] |= uint8_t(0x10 >> dot);
                }
            }
            char shown = '~';
            for (int code = 0; code < 64; ++code)
                if (memcmp(lines, atom_glyphs[code], 7) == 0) shown = char(code < 0x20 ? code + 0x40 : code);
            text += shown;
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        rows.push_back(text);
    }
    return rows;
}

// The 80x25 text screen read back with the console font, for cells in light
// grey on black; '~' where a cell shows something else.
std::vector<std::string> text_screen(const Capture& capture, const PsfFont& font) {
    std::vector<std::string> rows;
    for (int row = 0; row < 25; ++row) {
        std::string text;
        for (int column = 0; column < 80; ++column) {
            char shown = '~';
            for (int code = 0x20; code < 0x7F && shown == '~'; ++code) {
                const uint8_t* glyph = psf_glyph(font, uint8_t(code));
                bool same = true;
                for (int line = 0; line < 16 && same; ++line)
                    for (int x = 0; x < 8 && same; ++x) {
                        const bool ink = glyph[line * font.row_bytes] & (0x80 >> x);
                        same = capture.pc_pixel(column * 8 + x, row * 16 + line) == (ink ? TEXT_GREY : 0u);
                    }
                if (same) shown = char(code);
            }
            text += shown;
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        rows.push_back(text);
    }
    return rows;
}

std::string joined(const std::vector<std::string>& rows) {
    std::string all;
    for (const std::string& row : rows) all += row + "\n";
    return all;
}

bool have_program(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// One X server and one emulator for the whole test.
class WindowTest : public ::testing::Test {
  protected:
    fs::path dir;
    pid_t xvfb = -1, vandor = -1;
    std::string window_id;

    void SetUp() override {
        for (const char* tool : {"xvfb-run", "Xvfb", "xdotool", "xwd"})
            if (!have_program(tool)) GTEST_SKIP() << tool << " is not installed";
        for (const char* rom : {"abasic.rom", "afloat.rom", "akernel.rom"})
            if (!fs::exists(fs::path(ROMS_DIR) / rom)) GTEST_SKIP() << "no Atom ROM " << rom;
        dir = fs::temp_directory_path() / ("vandor-window-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Profile values hold at most 63 characters, so the ROMs are linked in.
        for (const char* rom : {"abasic.rom", "afloat.rom", "akernel.rom"})
            fs::create_symlink(fs::absolute(fs::path(ROMS_DIR) / rom), dir / rom);
        std::ofstream(dir / "VANDOR.INI") << "[VANDOR9]\r\nADDRESS=C000\r\nLOADBIN=abasic.rom\r\n"
                                             "ADDRESS=D000\r\nLOADBIN=afloat.rom\r\n"
                                             "ADDRESS=F000\r\nLOADBIN=akernel.rom\r\n";
        start_x_server();
    }

    void TearDown() override {
        if (vandor > 0) {
            kill(vandor, SIGKILL);
            waitpid(vandor, nullptr, 0);
        }
        if (xvfb > 0) {
            kill(-xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
        if (!dir.empty()) fs::remove_all(dir);
    }

    // xvfb-run picks a free display and an authority file; a shell inside
    // it tells us both and then keeps the server up.
    void start_x_server() {
        const std::string where = (dir / "display").string();
        xvfb = fork();
        if (xvfb == 0) {
            setsid();
            const std::string command = "echo \"$DISPLAY $XAUTHORITY\" > " + where + ".part && mv " + where +
                                        ".part " + where + " && exec sleep 600";
            execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "sh", "-c", command.c_str(),
                   (char*)nullptr);
            _exit(127);
        }
        for (int i = 0; i < 200 && !fs::exists(where); ++i) std::this_thread::sleep_for(50ms);
        std::istringstream words(read_file(where));
        std::string display, authority;
        words >> display >> authority;
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        setenv("DISPLAY", display.c_str(), 1);
        setenv("XAUTHORITY", authority.c_str(), 1);
    }

    void start_vandor(const std::vector<std::string>& words) {
        vandor = fork();
        if (vandor == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // The X and D-Bus client libraries keep allocations until exit,
            // which a sanitizer build would count against the exit status.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
            freopen("stdout.txt", "w", stdout);
            freopen("stderr.txt", "w", stderr);
            std::vector<char*> argv{const_cast<char*>(BIN_DIR "/vandor")};
            for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        for (int i = 0; i < 200 && window_id.empty(); ++i) {
            std::this_thread::sleep_for(100ms);
            FILE* search = popen("xdotool search --name '^Vandor' 2>/dev/null", "r");
            char line[64] = "";
            if (search && fgets(line, sizeof line, search)) window_id = std::to_string(strtoul(line, nullptr, 10));
            if (search) pclose(search);
        }
        ASSERT_FALSE(window_id.empty()) << "no window; stderr: " << read_file(dir / "stderr.txt");
        std::system(("xdotool windowfocus " + window_id + " 2>/dev/null").c_str());
    }

    std::string window_name() {
        std::this_thread::sleep_for(400ms);   // the title follows within a quarter of a second
        FILE* pipe = popen(("xdotool getwindowname " + window_id + " 2>/dev/null").c_str(), "r");
        char line[256] = "";
        if (pipe && !fgets(line, sizeof line, pipe)) line[0] = '\0';
        if (pipe) pclose(pipe);
        return line;
    }

    Capture capture() {
        Capture shot;
        const std::string file = (dir / "window.xwd").string();
        if (std::system(("xwd -silent -id " + window_id + " -out " + file).c_str()) == 0) read_xwd(file, &shot);
        return shot;
    }

    // Each key is held long enough for the Atom's keyboard scan to see it.
    void keys(const std::vector<std::string>& names) {
        std::string command = "xdotool";
        for (const std::string& name : names)
            command += " keydown " + name + " sleep 0.15 keyup " + name + " sleep 0.1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    static std::vector<std::string> key_names(const std::string& text) {
        std::vector<std::string> names;
        for (char c : text) {
            if (c >= 'A' && c <= 'Z') names.push_back(std::string(1, char(c - 'A' + 'a')));
            else if (c >= '0' && c <= '9') names.push_back(std::string(1, c));
            else if (c == '?') names.push_back("shift+slash");
            else if (c == '#') names.push_back("shift+3");
            else if (c == '*') names.push_back("shift+8");
            else if (c == '=') names.push_back("equal");
            else if (c == ' ') names.push_back("space");
            else if (c == '\n') names.push_back("Return");
        }
        return names;
    }

    void type(const std::string& text) { keys(key_names(text)); }

    // Keys a fast typist's way: each goes down before the one before it is
    // let go (40 ms of overlap); a shifted key ends the run of overlaps.
    void overlapped(const std::vector<std::string>& names) {
        std::string command = "xdotool";
        std::string held;
        for (const std::string& name : names) {
            const bool shifted = name.rfind("shift+", 0) == 0;
            if (shifted && !held.empty()) {
                command += " keyup " + held + " sleep 0.04";
                held.clear();
            }
            command += " keydown " + name + " sleep 0.04";
            if (!held.empty()) command += " keyup " + held + " sleep 0.04";
            held = name;
            if (shifted) {
                command += " keyup " + held + " sleep 0.04";
                held.clear();
            }
        }
        if (!held.empty()) command += " keyup " + held;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Polls the window until `shows` holds for what it reads; the last reading
    // comes back for the failure message.
    template <typename Read, typename Shows>
    bool wait_for(Read read, Shows shows, std::string* last, Capture* seen = nullptr) {
        for (int i = 0; i < 100; ++i) {
            const Capture shot = capture();
            if (shot.width >= 640 && shot.height >= 480) {
                const auto rows = read(shot);
                *last = joined(rows);
                if (shows(rows)) {
                    if (seen) *seen = shot;
                    return true;
                }
            }
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
};

TEST_F(WindowTest, ShowsBothScreensTakesKeysAndClosesCleanly) {
    // The classic model's screens and printer port (the window's default is the atom model).
    PsfFont font;
    ASSERT_TRUE(load_default_console_font(16, &font));
    start_vandor({"--scale=1", "--machine=classic", "-pprinted.txt"});
    if (HasFatalFailure()) return;
    std::string last;
    auto read_text = [&](const Capture& shot) { return text_screen(shot, font); };

    // After the title the run starts on the cleared 80-column screen.
    std::this_thread::sleep_for(1500ms);
    // (Row 0 keeps the cursor and the EPROM bank digit at its right end.)
    auto cleared = [](const std::vector<std::string>& rows) {
        for (size_t row = 1; row < rows.size(); ++row)
            if (!rows[row].empty()) return false;
        return true;
    };
    ASSERT_TRUE(wait_for(read_text, cleared, &last)) << last;

    // F3: the Atom screen, drawn by the ROM while it was hidden.
    keys({"F3"});
    Capture boot;
    ASSERT_TRUE(wait_for(atom_text, [](const auto& rows) { return rows[0] == "ACORN ATOM" && rows[2].rfind(">", 0) == 0; },
                         &last, &boot))
        << last;
    write_png(boot, BIN_DIR "/boot-screen.png");

    // Typing reaches the Atom, and BASIC answers; a store to the printer
    // port sends a byte to the printer file.
    type("PRINT 6*7\n?#B801=65\n");
    auto answered = [](const std::vector<std::string>& rows) {
        const std::string screen = joined(rows);
        return screen.find(">PRINT 6*7\n      42") != std::string::npos && screen.find(">?#B801=65\n") != std::string::npos;
    };
    ASSERT_TRUE(wait_for(atom_text, answered, &last)) << last;

    // Back on the 80-column screen a store to B010 prints there.
    keys({"F3"});
    type("?#B010=65\n");
    auto printed_a = [](const std::vector<std::string>& rows) { return rows[0].rfind("A", 0) == 0; };
    ASSERT_TRUE(wait_for(read_text, printed_a, &last)) << last;

    // F11 twice: full screen and back leave the window and its picture as
    // they were (here without a window manager to grant full screen), and
    // the key never reaches the emulator.
    keys({"F11"});
    std::this_thread::sleep_for(500ms);
    keys({"F11"});
    std::this_thread::sleep_for(500ms);
    Capture again;
    ASSERT_TRUE(wait_for(read_text, printed_a, &last, &again)) << last;
    EXPECT_EQ(again.width, 640);
    EXPECT_EQ(again.height, 480);

    // Closing the window ends the run as the File I/O menu's Q does: the
    // printer output is complete and the program ends with status 0.  With
    // no window manager to press the close button, SIGTERM sends the window
    // the same quit event.
    kill(vandor, SIGTERM);
    int status = -1;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(vandor, &status, WNOHANG) == vandor) break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(WIFEXITED(status)) << "vandor did not end after the window closed";
    vandor = -1;
    EXPECT_EQ(WEXITSTATUS(status), 0) << read_file(dir / "stderr.txt");
    EXPECT_EQ(read_file(dir / "printed.txt"), "A") << read_file(dir / "printed.txt");
}

// The BIOS side of the window's keyboard: the menus and the picker read
// the separate arrows (after E0) and the keypad's as the same keys, Alt
// with keypad digits types a character, and losing the focus lets go of
// the keys held.
TEST_F(WindowTest, MenusReadTheArrowBlocksAndAltKeypadEntry) {
    PsfFont font;
    ASSERT_TRUE(load_default_console_font(16, &font));
    start_vandor({"--scale=1"});
    if (HasFatalFailure()) return;
    std::string last;
    auto read_text = [&](const Capture& shot) { return text_screen(shot, font); };
    auto shows = [](const char* text) {
        return [text](const std::vector<std::string>& rows) { return joined(rows).find(text) != std::string::npos; };
    };
    std::this_thread::sleep_for(1500ms);
    // The window's defaults: the atom model at 1 MHz, typing keys.
    EXPECT_EQ(window_name(), "Vandor 0.9 - VANDOR9 - atom - 1 MHz (F12) - typing keys (F10)\n");
    keys({"F2"});
    ASSERT_TRUE(wait_for(read_text, shows("Acorn Atom File I/O Menu"), &last)) << last;
    EXPECT_NE(window_name().find(" - paused"), std::string::npos) << "a menu stops the Atom";
    keys({"3"});
    ASSERT_TRUE(wait_for(read_text, shows("Bestandsnaam :"), &last)) << last;

    // Alt + keypad 6 5 (Num Lock off: the keypad's Right and centre keys).
    ASSERT_EQ(std::system("xdotool keydown Alt_L sleep 0.1 key KP_Right sleep 0.1 key KP_Begin sleep 0.1 "
                          "keyup Alt_L"), 0);
    ASSERT_TRUE(wait_for(read_text, shows("Bestandsnaam : A\n"), &last)) << last;

    // Shift let go while the window had no focus is not held when it comes
    // back: with the run's Caps Lock, b comes as a capital.
    const std::string focus_back = "xdotool windowfocus " + window_id;
    ASSERT_EQ(std::system(("xdotool keydown Shift_L sleep 0.2 windowfocus $(xdotool search --maxdepth 0 --name '') "
                           "sleep 0.2 keyup Shift_L sleep 0.1 && " + focus_back + " && sleep 0.2").c_str()), 0);
    keys({"b"});
    ASSERT_TRUE(wait_for(read_text, shows("Bestandsnaam : AB\n"), &last)) << last;

    // An empty name opens the picker; Down twice on the separate block and
    // the keypad's Up leave the marker on the second file.
    keys({"BackSpace", "BackSpace", "Return"});
    auto marker_on = [](size_t row) {
        return [row](const std::vector<std::string>& rows) {
            return rows[0] == "*.*" && rows[row].rfind(">", 0) == 0 && rows[2 + 3 - row].rfind(" ", 0) == 0;
        };
    };
    ASSERT_TRUE(wait_for(read_text, marker_on(2), &last)) << last;
    keys({"Down", "Down", "KP_Up"});
    ASSERT_TRUE(wait_for(read_text, marker_on(3), &last)) << last;
    keys({"Escape"});
    ASSERT_TRUE(wait_for(read_text, shows("Acorn Atom File I/O Menu"), &last)) << last;
}

// Typing at a PC keyboard's speed: keys that overlap reach the Atom one at
// a time (its ROM takes a key only once all are up), a pasted listing is
// typed whole, and with F10's direct keys a program that scans the matrix
// sees two keys held at once.  The title names the mode and the speed.
// (The classic model's CGA picture is the one atom_text reads.)
TEST_F(WindowTest, OverlappedTypingPasteAndDirectKeys) {
    if (!have_program("xclip")) GTEST_SKIP() << "xclip is not installed";
    start_vandor({"--scale=1", "--machine=classic"});
    if (HasFatalFailure()) return;
    std::string last;
    std::this_thread::sleep_for(1500ms);
    keys({"F3"});
    ASSERT_TRUE(wait_for(atom_text, [](const auto& rows) { return rows[2].rfind(">", 0) == 0; }, &last)) << last;
    EXPECT_NE(window_name().find("1 MHz"), std::string::npos) << window_name();
    EXPECT_NE(window_name().find("typing keys"), std::string::npos) << window_name();

    overlapped(key_names("PRINT 12345\n"));
    overlapped(key_names("PRINT 6*7\n"));
    auto shows = [](const std::string& text) {
        return [text](const std::vector<std::string>& rows) { return joined(rows).find(text) != std::string::npos; };
    };
    ASSERT_TRUE(wait_for(atom_text, shows(">PRINT 12345\n   12345>PRINT 6*7\n      42>"), &last)) << last;

    // The program reads row 6 until A and K (columns 3 and 4) show there
    // together.  CR LF and LF both end lines; the tab is skipped.
    const std::string program = "10?#B000=6;A=?#B001;?#B000=0\r\n"
                                "20IF A=231 GOTO 40\n30\tGOTO 10\n40PRINT \"BOTH\"\n50END\nRUN\n";
    std::ofstream(dir / "program.txt") << program;
    ASSERT_EQ(std::system(("xclip -selection clipboard -i " + (dir / "program.txt").string()).c_str()), 0);
    ASSERT_EQ(std::system("xdotool keydown shift sleep 0.05 key Insert sleep 0.05 keyup shift"), 0);
    ASSERT_TRUE(wait_for(atom_text, shows(">20IF A=231 GOTO 40\n>30GOTO 10\n>40PRINT \"BOTH\"\n>50END\n>RUN\n"),
                         &last))
        << last;

    // Typing keys: K waits for A, so the program never sees both.
    const char* both = "xdotool keydown a sleep 0.3 keydown k sleep 0.6 keyup a sleep 0.3 keyup k";
    ASSERT_EQ(std::system(both), 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(joined(atom_text(capture())).find("BOTH>"), std::string::npos);
    keys({"F10"});
    EXPECT_NE(window_name().find("direct keys"), std::string::npos) << window_name();
    ASSERT_EQ(std::system(both), 0);
    ASSERT_TRUE(wait_for(atom_text, shows("\nBOTH>"), &last)) << last;

    // F12: unpaced, and back.
    keys({"F12"});
    std::this_thread::sleep_for(600ms);
    EXPECT_NE(window_name().find("unpaced"), std::string::npos) << window_name();
}

}  // namespace
