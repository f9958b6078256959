// The SD card's folder and config byte from the command line and the profiles.
#include "emulator/frontend/card_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dosnames/dos_names.h"
#include "emulator/loaders/loaders.h"
#include "emulator/frontend/messages.h"
#include "emulator/machine/atommc.h"
#include "emulator/machine/memory.h"
#include "emulator/pc/program_name.h"

const char* card_folder_option_value = nullptr;

bool card_folder_set(const char* folder) {
    char resolved[MMC_HOST_PATH];
    dos_resolve_name(folder, resolved, sizeof resolved);
    if (!atommc_set_folder(resolved)) {
        if (errno == 0 || errno == EEXIST) errno = ENOTDIR;
        set_load_error(folder, nullptr);
        return false;
    }
    return true;
}

bool card_folder_config(const char* hex) {
    unsigned value;
    char extra;
    if (sscanf(hex, "%x%c", &value, &extra) != 1 || value > 0xFF) {
        set_load_error(hex, "the config byte is two hexadecimal digits");
        return false;
    }
    atommc.config = static_cast<uint8_t>(value);
    atommc_reset();
    return true;
}

bool card_folder_option(const char* word) {
    if (strncmp(word, "--mmc=", 6) != 0 || word[6] == '\0') return false;
    card_folder_option_value = word + 6;
    return true;
}

namespace {
// Bank 7, the one a reset selects, holds no ROM: all its bytes alike.
bool utility_window_empty() {
    const uint8_t* bank = eprom_banks + 7 * EPROM_BANK_SIZE;
    for (int i = 1; i < EPROM_BANK_SIZE; i++)
        if (bank[i] != bank[0]) return false;
    return true;
}
}  // namespace

void card_folder_apply() {
    if (card_folder_option_value && !card_folder_set(card_folder_option_value))
        fatal_error(1, PROGRAM_NAME ": %s\n", load_error);
    // The start-up interrupt goes through the kernel's vector to A000: with
    // no ROM there to answer it the Atom would never reach its prompt.
    if (atommc.present && (atommc.config & 0x20) && utility_window_empty()) {
        host_error("%s: no AtoMMC ROM at A000 to take the interface's start-up interrupt: config bit 5 "
                   "cleared (MMCCONFIG = DF)\n", mmc_fs_root());
        atommc.config &= static_cast<uint8_t>(~0x20);
        atommc_reset();
    }
}
