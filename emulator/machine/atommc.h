// The AtoMMC2 SD-card interface at B400-B407 (registers 0-4 do anything):
// the PIC board's single output latch and 256-byte buffer, and its
// microcontroller's commands carried out over a host folder (atommc_fs.h)
// at once, inside the Atom's write, so that the busy value 80 is never seen.
// Left out: the exec packet (3F) and the bootloader; the config and port
// bytes live for the run only.  Facts from shared/atommc/PROTOCOL.md.
#pragma once
#include <cstdint>
#include <cstdio>

#include "emulator/machine/atommc_fs.h"

constexpr int MMC_SLOTS = 4;          // 0 for the ROM's loads and saves, 1-3 random access
constexpr int MMC_IMAGE_DRIVES = 4;   // the SD-DOS drives

struct MmcSlot {
    FILE* file;
    bool writing;
    uint32_t pointer;
    uint8_t attribute;            // of the last file opened for reading
    char host[MMC_HOST_PATH];     // where the file is (its temporary name while a new file is written)
    char final_host[MMC_HOST_PATH];   // a new file's own name, given to it at CLOSE; empty otherwise
};

struct MmcImage {
    FILE* file;
    uint8_t attribute;
    char name[MMC_NAME_CHARS];
    char host[MMC_HOST_PATH];
};

struct AtommcState {
    bool present;                 // a folder is set: the interface answers at B400
    uint8_t out;                  // the output latch every read returns
    uint8_t last;                 // the register of the Atom's last write
    uint8_t index;                // the buffer index
    uint8_t latch;                // the last byte written to B401
    bool data_written;            // a data write since INIT_WRITE
    uint8_t slot;                 // the current slot
    uint8_t heartbeat;            // the next heartbeat answer
    uint8_t config;               // EEPROM FF
    uint8_t port_direction, port_value;
    uint8_t buffer[256];
    MmcDirectory cwd;
    MmcSlot slots[MMC_SLOTS];
    MmcListing listing;
    bool listing_open;
    char pattern[17];
    MmcImage images[MMC_IMAGE_DRIVES];
    uint8_t image_drive;          // the drive of the last sector command
    uint32_t image_sector;
};
extern AtommcState atommc;

// The folder that is the card; false (and no interface) when it is no directory.
bool atommc_set_folder(const char* folder);
// The Atom's reset (BREAK): the microcontroller starts again (current
// directory the root, files closed, the latch FF, IRQ_ATOMMC raised in
// irq_lines when config bit 5 is set, until the Atom's first access); the
// config and port bytes stay.
void atommc_reset();
// Register 0-7 (the address AND 7).
uint8_t atommc_read(uint8_t reg);
void atommc_write(uint8_t reg, uint8_t value);
// Closes every host file (the end of the program).
void atommc_close();
// The program-start state: no folder (no interface), files closed, a new
// board's config and port bytes.
void atommc_power_on();
