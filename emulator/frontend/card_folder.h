// The host folder that is the SD card of the AtoMMC2 interface: the option
// --mmc=DIR and the profile keys MMC (the folder) and MMCCONFIG (the
// interface's config byte, FF as on a new board; DF for the E000 ROM, which
// must not get the start-up interrupt).  Without a folder there is no
// interface at B400.
#pragma once

extern const char* card_folder_option_value;   // --mmc=DIR, or null

// The folder becomes the card; false with load_error set.
bool card_folder_set(const char* folder);
bool card_folder_config(const char* hex);
// --mmc=DIR into card_folder_option_value; false for another word.
bool card_folder_option(const char* word);
// The command line's folder, after the profiles; a failure ends the program.
// With no ROM in the utility window (bank 7 at A000), config bit 5 is
// cleared with a note: nothing would answer the start-up interrupt.
void card_folder_apply();
