// Disk images named at start-up: the options --disk0=FILE, --disk1=FILE
// (--disk0-ro=FILE, --disk1-ro=FILE read-only) and the profile keys DISK0,
// DISK1, DISK0RO, DISK1RO bind an image to a drive as F2 1 does, after a
// check that the file is an Atom DOS disk image of 40 tracks.
#pragma once

constexpr long DISK_IMAGE_BYTES = 40L * 10 * 256;   // 40 tracks of 10 sectors

struct DiskOptions {
    const char* name[2];   // from the command line, or null
    bool read_only[2];
};
extern DiskOptions disk_options;

// Checks and opens the image and binds it to the drive (0 or 1); false
// with load_error set, and the drive as it was.
bool disk_attach(int drive, const char* name, bool read_only);
// The command line's disk options, after its profiles (so that they win);
// a failure ends the program.
void disk_attach_options();
// "--disk0=FILE" and its kin into disk_options; false for another word.
bool disk_option(const char* word);
