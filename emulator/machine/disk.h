// The Atom's 8271 floppy disk controller at 0A00-0A04, on disk image files
// of 256-byte sectors, 10 sectors a track, no header.
#pragma once
#include <cstdint>
#include <cstdio>

struct DiskDrive {
    FILE* image;          // open in binary mode (for reading and writing unless read_only), or null
    bool read_only;       // writes and formats are refused as on a write-protected disk
    char path[4096];      // the image's file (from the open stream), for save states; empty when not known
};
extern DiskDrive disk_drives[2];
// A data transfer in progress raises IRQ_DISK in irq_lines (machine.h).

void disk_register_write(int reg, uint8_t value);
uint8_t disk_register_read(int reg);
// Bind an open image (or null) to a drive, closing the previous one.  A
// read-only image answers writes with the 8271's write-protected result (12)
// and shows the write-protect bit in the drive status.
void disk_bind_image(int drive, FILE* image, bool read_only = false);
// Close both images.  A transfer still in progress is dropped whole: the
// image keeps each command completely or not at all.
void disk_close_images();
// The advisory lock (flock) that keeps two programs from writing one image:
// exclusive for an image to be written, shared for a read-only one.  False
// when another program holds the image (the caller binds it read-only and
// says so); it is released when the image is closed.
bool disk_lock_image(FILE* image, bool read_only);
// For a signal that ends the program: waits for a write in progress, drops
// a transfer not yet complete, and keeps every later write out.
void disk_stop_for_exit();
void disk_reset();   // program-start state
// What a read of the register would return, without its side effects.
uint8_t disk_register_peek(int reg);

// The controller's registers and the images' positions for save states:
// DISK_STATE_BYTES bytes; disk_state_load takes back what disk_state_save
// wrote (the images themselves are bound by the caller).
constexpr int DISK_STATE_BYTES = 32 + 7 + 31 * 256;   // with a write command's gathered bytes
void disk_state_save(uint8_t* out);
void disk_state_load(const uint8_t* in);
