// The F1 help screen and the F2 File I/O menu.  Both show on the 80-column
// text screen over whatever it held, and put it and the Atom screen back.

#include "emulator/cpu/run_loop.h"
#include "emulator/frontend/menus.h"
#include "emulator/machine/video.h"
#include "emulator/pc/console.h"
#include "emulator/pc/pc.h"

namespace {

// Both menus share this one buffer, so a second open_menu_screen before the matching
// close_menu_screen would overwrite the first saved picture.
uint8_t menu_screen_buffer[PC_TEXT_BYTES];

struct MenuScreen {
    bool atom_screen_was_shown;
    int cursor_column, cursor_row;
};

// The 80-column mode is set first, so that the text and cursor saved are those of the screen the
// menu will draw on. Callers clear the screen only after this returns.
MenuScreen open_menu_screen() {
    MenuScreen saved;
    saved.atom_screen_was_shown = !screen80_active;
    if (saved.atom_screen_was_shown) set_screen_mode(1);
    console_save_screen(menu_screen_buffer);
    saved.cursor_column = console_column();
    saved.cursor_row = console_row();
    return saved;
}

// Undoes open_menu_screen backwards: text and cursor go back while the 80-column screen is still
// up, then mode 0 is set only if opening had left it.
void close_menu_screen(const MenuScreen& saved) {
    console_restore_screen(menu_screen_buffer);
    console_goto(saved.cursor_column, saved.cursor_row);
    if (saved.atom_screen_was_shown) set_screen_mode(0);
}

// From a cleared 25-row screen the title box with its blank row takes 4 rows and these texts 19,
// which leaves the cursor on row 24. One more line still fits; a second would scroll the title
// off.
const char* const help_texts[] = {
    "      F1 = Dit HELP Menu\r\n",
    "      F2 = Bestands Invoer, uitvoer en verlaten Vandor\r\n",
    "      F3 = Omschakelen tussen 80 Koloms en 32 Koloms/Grafics\r\n",
    "      F9 = Atom Break toets, springt naar alternatief adres\r\n",
    " Ctrl-F9 = Atom Break toets, springt naar standaard   adres\r\n\n",
    "      INS = Atom COPY toets\r\n",
    "      ALT = Atom REPT (repeat) toets\r\n\n",
    "      BFFE is schakel adres voor 80/32 koloms mode\r\n",
    "      B010 schrijf/lees byte op  80 koloms scherm\r\n",
    "      B011 schrijf/lees cursor positie in 80 koloms mode\r\n",
    "      B012 schrijf/lees cursor regel in 80 koloms mode\r\n",
    // The window's own keys, on the rows the screen has left.
    "\r\n      In het venster:\r\n",
    "      F10 = Typen (toetsen een voor een) of directe toetsen (spellen)\r\n",
    "      F11 = Volledig scherm aan/uit\r\n",
    "      F12 = Snelheid 1 MHz of zo snel als het kan\r\n",
    "Shift-INS = Klembord intypen (plakken)\r\n",
};

// The File I/O menu's choices in the order shown; a new medium is one more
// line here and its dialog.
struct FileMenuChoice { char key; const char* text; void (*dialog)(); };
// Keys are compared after lower-casing, so a letter here must be lower case. Each text starts with
// its own line breaks and takes two rows: six choices put the prompt on row 23, a seventh on row
// 25, the last.
const FileMenuChoice file_menu_choices[] = {
    {'1', "\r\n\n                    1 = Atom Diskette emulatie", disk_image_dialog},
    {'2', "\r\n\n                    2 = Atom Programma lezen van DOS disk", program_load_dialog},
    {'3', "\r\n\n                    3 = Intel Hex bestand lezen van DOS disk", intel_hex_dialog},
    {'4', "\r\n\n                    4 = Atom Programma schrijven naar DOS disk", program_save_dialog},
    {'5', "\r\n\n                    5 = ATM bestand lezen (en starten)", atm_load_dialog},
    {'6', "\r\n\n                    6 = Cassette: band (UEF/CSW), teller, terugspoelen", tape_dialog},
};
// The closing \b moves the cursor back onto the asterisk, where it waits for the key.
const char* const file_menu_ending[] = {
    "\r\n\n\n                    Q = * Vandor verlaten *",
    "\r\n\n\n                    <Esc> = Klaar",
    "\r\n\n                    Keuze : *\b",
};

constexpr int KEY_ESC = 0x1B;

}  // namespace

void help_menu() {
    MenuScreen saved = open_menu_screen();
    console_clear();
    draw_title_box(20, "     Acorn Atom Help Menu     ", "\r\n\n");
    for (const char* text : help_texts) console_puts(text);
    wait_for_key();
    close_menu_screen(saved);
}

// Each pass redraws the whole menu, since a dialog may have drawn over it. An unknown key, or an
// extended one read as 0, matches nothing and just redraws.
void file_menu() {
    MenuScreen saved = open_menu_screen();
    int key;
    do {
        console_clear();
        draw_title_box(20, "   Acorn Atom File I/O Menu   ", "");
        for (const FileMenuChoice& choice : file_menu_choices) console_puts(choice.text);
        for (const char* text : file_menu_ending) console_puts(text);
        key = read_menu_key();
        // 'Q' becomes 'q', while digits and Esc pass unchanged.
        if (key >= 'A' && key <= 'Z') key = key - 'A' + 'a';
        for (const FileMenuChoice& choice : file_menu_choices)
            if (key == choice.key) choice.dialog();
        switch (key) {
        case 'q':
#if VANDOR_BUILD == 8
            pc_wait_ms(100);
#endif
            // Only a request: setting key to Esc ends the loop, so the saved screen is still put
            // back before the function returns.
            run_control.stop_requested = true;
            key = KEY_ESC;
            break;
        }
    } while (key != KEY_ESC);
    close_menu_screen(saved);
}
