// The atom model's 6847 picture (see vdg_display.h).
#include "emulator/pc/vdg_display.h"

VdgDisplay vdg_display;
