// Placeholder until the real one lands (emulator/pc/screenshot.cpp).
#include "emulator/pc/render.h"

bool write_screenshot(const char*) { return false; }
