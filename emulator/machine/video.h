// The Atom's 6847 picture drawn into CGA mode-4 memory, and the switch
// between that picture and the 80-column text screen.
#pragma once
#include <cstdint>

extern bool screen80_active;       // the PC shows the 80-column text screen
extern uint8_t vdg_mode;           // 0-15, bits 7-4 of the last byte written to B000
extern uint16_t video_end;         // first address above the displayed video memory

// The 80-column screen as it was when the PC last left it.
extern uint8_t saved_text_screen[4000];
extern uint8_t saved_cursor_column, saved_cursor_row;   // 0-based

void set_screen_mode(int mode);    // 0 Atom screen, 1 80-column screen
void draw_video_byte(uint16_t address, uint8_t value);
void video_select_mode(uint8_t mode);   // takes video_end and the routine from the mode table
// After video_select_mode from a write to B000 while the Atom screen shows:
// the classic model blanks the picture, the atom model redraws it.
void vdg_show_mode_change();
// The atom model's colour set select (port C bit 3); a change redraws.
extern bool vdg_css;
void vdg_set_css(bool css);
// Save the PC text screen and cursor as the saved 80-column screen.
void video_save_text_screen();

// The window draws once a frame: after video_draw_once_a_frame, writes to
// video memory only mark their byte, and video_flush draws the marked bytes
// from video memory (on the emulator's thread, which owns the picture).  The
// window calls video_request_frame once a frame; video_flush_if_due draws
// then.  Without it (scripts, tests) every write is drawn at once.  The
// three are declared for the host in host_services.h.
void video_flush();
#include "emulator/pc/host_services.h"
