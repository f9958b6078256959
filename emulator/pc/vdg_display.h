// The display the atom model shows the Atom's screen on: the 6847's own
// picture, 256 x 192 colour numbers and the border's, instead of CGA mode
// 4's four colours.  The machine draws into it; the window and screenshots
// show it (render.cpp holds the colours as a monitor shows them).
#pragma once
#include <atomic>
#include <cstdint>

// The 6847's colours: the eight of the graphics modes in the order of their
// colour numbers (colour set 0: 0-3, colour set 1: 4-7), black, and the
// dark backgrounds of its characters.
enum VdgColour : uint8_t {
    VDG_GREEN, VDG_YELLOW, VDG_BLUE, VDG_RED, VDG_BUFF, VDG_CYAN, VDG_MAGENTA, VDG_ORANGE,
    VDG_BLACK, VDG_DARK_GREEN, VDG_DARK_ORANGE,
    VDG_COLOURS
};

constexpr int VDG_WIDTH = 256;
constexpr int VDG_HEIGHT = 192;

struct VdgDisplay {
    std::atomic<bool> active;          // shown instead of the CGA picture while in mode 4
    uint8_t border;                    // a VdgColour
    uint8_t pixels[VDG_HEIGHT][VDG_WIDTH];
};
extern VdgDisplay vdg_display;
