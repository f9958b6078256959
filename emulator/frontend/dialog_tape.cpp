// File I/O menu choice 6: the cassette.  It shows the tape image played
// (its name and the tape counter, in bytes), the record file and the fast
// tape switch, and puts in another image, rewinds the tape, names a new
// record file, presses PLAY or STOP (the atom model's deck) or switches
// the fast tape trap.
#include <cstdio>

#include "emulator/frontend/menus.h"
#include "emulator/frontend/tape_attach.h"
#include "emulator/loaders/loaders.h"
#include "emulator/machine/cassette.h"
#include "emulator/machine/machine_clock.h"
#include "emulator/machine/machine_model.h"
#include "emulator/machine/tape_signal.h"
#include "emulator/pc/console.h"

namespace {
constexpr int KEY_ESC = 0x1B;
const char* const INDENT = "                 ";

// A name typed, or picked when left empty or given with wildcards; false on Esc.
bool ask_name(const char* prompt) {
    console_printf("\r\n\n%s%s : ", INDENT, prompt);
    int length = FILE_NAME_BUFFER_CHARS;
    if (input_line(file_name_buffer, length) == KEY_ESC) return false;
#if VANDOR_BUILD == 8
    return length > 0;
#else
    if (file_name_buffer[0] == '\0' || name_has_wildcard(file_name_buffer)) {
        console_printf("\r%s%s : ", INDENT, prompt);
        if (pick_file_keeping_screen(file_name_buffer) == 2) return false;
        console_printf("%s", file_name_buffer);
    }
    return true;
#endif
}
}  // namespace

void tape_dialog() {
    for (;;) {
        console_clear();
        draw_title_box(17, "      Atom Cassette (UEF/CSW band)        ", "");
        if (cassette.loaded)
            console_printf("\r\n\n%sBand     : %.50s\r\n%sTeller   : %zu van %zu bytes", INDENT, cassette.name, INDENT,
                           cassette.position, cassette.tape.data.size());
        else
            console_printf("\r\n\n%sBand     : (geen)", INDENT);
        bool deck = machine_model == MACHINE_ATOM && !cassette.fast;
        if (cassette.loaded && deck)
            console_printf("%s", tape_signal_moving(cpu_cycles) ? "  (speelt)" : "  (stil)");
        console_printf("\r\n%sOpnemen  : %.50s", INDENT, cassette.recording ? cassette.record_name : "(niet)");
        console_printf("\r\n%sSnel     : %s", INDENT, cassette.fast ? "aan" : "uit");
        console_printf("\r\n\n%sB = Band inlezen   T = Terugspoelen   O = Opnemen naar bestand", INDENT);
        console_printf("\r\n%sA = Afspelen/stoppen   S = Snel laden aan/uit", INDENT);
        console_printf("\r\n\n%sKeuze : ", INDENT);
        int key = read_menu_key();
        if (key >= 'A' && key <= 'Z') key = key - 'A' + 'a';
        bool ok = true;
        if (key == KEY_ESC) return;
        if (key == 't') cassette_rewind();
        else if (key == 'a') {
            if (deck) tape_signal_play(!tape_signal_moving(cpu_cycles), cpu_cycles);
        } else if (key == 's') tape_fast(!cassette.fast);
        else if (key == 'b') ok = !ask_name("Bestandsnaam") || tape_attach(file_name_buffer);
        else if (key == 'o') ok = !ask_name("Bestandsnaam") || tape_record(file_name_buffer);
        if (!ok) {
            console_printf("\r\n\n\a%s!!! %s !!!", INDENT, load_error);
            wait_for_key();
        }
    }
}
