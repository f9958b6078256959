// The Atom's 8271 floppy disk controller, reduced to what the Atom's disk
// system uses: read, write and format of 256-byte sectors in image files,
// seek, drive status, and the one interrupt request of a data transfer.
#include "emulator/machine/disk.h"

#include <unistd.h>

#include "emulator/machine/machine.h"
#include "emulator/state/input_files.h"

DiskDrive disk_drives[2];

constexpr long SECTOR_BYTES = 256;
constexpr long TRACK_BYTES = 10 * SECTOR_BYTES;

constexpr uint8_t STATUS_BUSY = 0x80;
constexpr uint8_t STATUS_DATA_REQUEST = 0x04;
constexpr uint8_t STATUS_BUSY_AND_REQUEST = STATUS_BUSY | STATUS_DATA_REQUEST;
constexpr uint8_t STATUS_IDLE_MASK = 0x7B;

constexpr uint8_t RESULT_OK = 0x00;
constexpr uint8_t RESULT_NOT_READY = 0x10;
constexpr uint8_t RESULT_WRITE_PROTECTED = 0x12;
constexpr uint8_t RESULT_WRITE_FAULT = 0x16;

enum : uint8_t {
    COMMAND_WRITE_DATA = 0x0B,
    COMMAND_READ_DATA = 0x13,
    COMMAND_FORMAT = 0x23,
    COMMAND_SEEK = 0x29,
    COMMAND_DRIVE_STATUS = 0x2C,
    COMMAND_WRITE_SPECIAL = 0x3A,
};

struct DiskController {
    uint8_t selected_drive;
    uint8_t command;
    uint16_t param_count;
    uint8_t track, sector, sector_count;
    uint16_t bytes_left;
    uint8_t status;
    bool write_failed;   // a write to the image failed since the last command
    bool write_refused;  // a write or format met a read-only image since the last command
};
static DiskController fdc;

// Where the next data byte of each image goes, kept here because a read at
// the end of the file leaves the stream behind, and the stream must be
// repositioned whenever it turns from reading to writing or back.
enum Direction : uint8_t { DIRECTION_NONE, DIRECTION_READ, DIRECTION_WRITE };
struct ImagePosition {
    long offset;
    Direction last;   // DIRECTION_NONE: the stream's own position is not to be trusted
};
static ImagePosition image_position[2];

static FILE* selected_image() { return disk_drives[fdc.selected_drive].image; }
static bool selected_read_only() { return disk_drives[fdc.selected_drive].read_only; }

static bool prepare_access(FILE* image, ImagePosition* at, Direction direction) {
    if (at->last == direction) return true;
    if (fseek(image, at->offset, SEEK_SET) != 0) return false;
    at->last = direction;
    return true;
}

static void position_image(long offset) {
    ImagePosition& at = image_position[fdc.selected_drive];
    at.offset = offset;
    at.last = DIRECTION_NONE;
}

static void flush_selected_image() {
    FILE* image = selected_image();
    if (image && image_position[fdc.selected_drive].last == DIRECTION_WRITE && fflush(image) != 0)
        fdc.write_failed = true;
}

static void format_track() {
    FILE* image = selected_image();
    if (!image) return;
    if (selected_read_only()) {
        fdc.write_refused = true;
        return;
    }
    position_image(fdc.track * TRACK_BYTES);
    ImagePosition& at = image_position[fdc.selected_drive];
    if (!prepare_access(image, &at, DIRECTION_WRITE)) {
        fdc.write_failed = true;
        return;
    }
    for (unsigned i = 0; i < fdc.bytes_left; i++) {
        if (fputc(0xE5, image) == EOF) {
            fdc.write_failed = true;
            at.last = DIRECTION_NONE;
            return;
        }
        at.offset++;
    }
    flush_selected_image();
}

static void write_command(uint8_t value) {
    fdc.command = value & 0x3F;
    switch (value >> 6) {
    case 1: fdc.selected_drive = 0; break;
    case 2: fdc.selected_drive = 1; break;
    default: break;
    }
    fdc.param_count = 0;
    fdc.write_failed = false;
    fdc.write_refused = false;
}

static void write_parameter(uint8_t value) {
    uint16_t n = ++fdc.param_count;
    switch (fdc.command) {
    case COMMAND_WRITE_DATA:
    case COMMAND_READ_DATA:
        if (n == 1) fdc.track = value;
        else if (n == 2) fdc.sector = value;
        else if (n == 3) {
            fdc.sector_count = value & 0x1F;   // the size code is ignored: sectors are 256 bytes
            fdc.bytes_left = uint16_t(fdc.sector_count * SECTOR_BYTES);
            if (selected_image()) position_image(fdc.track * TRACK_BYTES + fdc.sector * SECTOR_BYTES);
            fdc.status |= STATUS_BUSY_AND_REQUEST;
            irq_lines |= IRQ_DISK;
        }
        break;
    case COMMAND_FORMAT:
        if (n == 1) fdc.track = value;
        else if (n == 3) {
            fdc.sector_count = value & 0x1F;
            fdc.bytes_left = uint16_t(fdc.sector_count * SECTOR_BYTES);
        } else if (n == 5) {
            fdc.status |= STATUS_BUSY_AND_REQUEST;
            format_track();
            fdc.status &= 0x7F;
            fdc.bytes_left = 0xFFFF;
        }
        break;
    case COMMAND_SEEK:
        if (n == 1) fdc.track = value;
        break;
    case COMMAND_WRITE_SPECIAL:
        if (n == 2) {
            if ((value & 0xF0) == 0x40) fdc.selected_drive = 0;
            else if ((value & 0xF0) == 0x80) fdc.selected_drive = 1;
        }
        break;
    default:
        break;
    }
}

// The data request ends with the last byte of the transfer, as on the chip:
// the Atom's DOS moves a byte on every interrupt that still shows it, so a
// request left standing one byte longer wrote that byte over the first byte
// of the next sector (and read one byte past the caller's buffer).
static void count_data_byte() {
    if (fdc.bytes_left == 0 || --fdc.bytes_left == 0) fdc.status &= STATUS_IDLE_MASK;
}

static void write_data(uint8_t value) {
    FILE* image = selected_image();
    if (image && selected_read_only()) {
        fdc.write_refused = true;
    } else if (image) {
        ImagePosition& at = image_position[fdc.selected_drive];
        if (prepare_access(image, &at, DIRECTION_WRITE) && fputc(value, image) != EOF) {
            at.offset++;
        } else {
            fdc.write_failed = true;
            at.last = DIRECTION_NONE;
        }
    }
    fdc.status |= STATUS_BUSY_AND_REQUEST;
    count_data_byte();
}

static uint8_t read_data() {
    FILE* image = selected_image();
    if (!image) {
        fdc.status &= STATUS_IDLE_MASK;
        return 0x00;
    }
    ImagePosition& at = image_position[fdc.selected_drive];
    int c = prepare_access(image, &at, DIRECTION_READ) ? fgetc(image) : EOF;
    at.offset++;
    if (c == EOF) {
        c = 0xFF;   // past the end of the image
        at.last = DIRECTION_NONE;
    }
    fdc.status |= STATUS_BUSY_AND_REQUEST;
    count_data_byte();
    return uint8_t(c);
}

static uint8_t read_result() {
    if (fdc.command == COMMAND_DRIVE_STATUS)
        return uint8_t(0x44 | (fdc.track == 0 ? 0x02 : 0x00) | (selected_read_only() ? 0x08 : 0x00));
    if (irq_lines & IRQ_DISK) {
        fdc.status &= STATUS_IDLE_MASK;
        irq_lines &= uint8_t(~IRQ_DISK);
    }
    if (!selected_image()) return RESULT_NOT_READY;
    flush_selected_image();   // the transfer is over: nothing may stay in a buffer
    if (fdc.write_refused) return RESULT_WRITE_PROTECTED;
    return fdc.write_failed ? RESULT_WRITE_FAULT : RESULT_OK;
}

void disk_register_write(int reg, uint8_t value) {
    switch (reg) {
    case 0: write_command(value); break;
    case 1: write_parameter(value); break;
    case 2:
        fdc.status = 0;
        fdc.param_count = 0;
        fdc.track = 0;
        fdc.selected_drive = 0;
        break;
    case 4: write_data(value); break;
    default: break;
    }
}

uint8_t disk_register_read(int reg) {
    switch (reg) {
    case 0:
        if (!(irq_lines & IRQ_DISK)) fdc.status &= 0x7F;
        return fdc.status;
    case 1: return read_result();
    case 4: return read_data();
    default: return 0xFF;
    }
}

uint8_t disk_register_peek(int reg) {
    switch (reg) {
    case 0: return (irq_lines & IRQ_DISK) ? fdc.status : uint8_t(fdc.status & 0x7F);
    case 1:
        if (fdc.command == COMMAND_DRIVE_STATUS)
            return uint8_t(0x44 | (fdc.track == 0 ? 0x02 : 0x00) | (selected_read_only() ? 0x08 : 0x00));
        if (!selected_image()) return RESULT_NOT_READY;
        return fdc.write_failed ? RESULT_WRITE_FAULT : RESULT_OK;
    case 4: return 0xFF;   // the next data byte is read from the image only by a real read
    default: return 0xFF;
    }
}

static void put32(uint8_t*& at, uint32_t v) {
    for (int i = 0; i < 4; i++) *at++ = uint8_t(v >> (8 * i));
}
static uint32_t get32(const uint8_t*& at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= uint32_t(*at++) << (8 * i);
    return v;
}

// Little-endian: drive, command, parameter count (2), track, sector, sector
// count, bytes left (2), status, write failed, transfer active, then per
// drive the offset (4) and the direction; the rest zero.
void disk_state_save(uint8_t* out) {
    uint8_t* at = out;
    for (int i = 0; i < DISK_STATE_BYTES; i++) out[i] = 0;
    *at++ = fdc.selected_drive;
    *at++ = fdc.command;
    *at++ = uint8_t(fdc.param_count);
    *at++ = uint8_t(fdc.param_count >> 8);
    *at++ = fdc.track;
    *at++ = fdc.sector;
    *at++ = fdc.sector_count;
    *at++ = uint8_t(fdc.bytes_left);
    *at++ = uint8_t(fdc.bytes_left >> 8);
    *at++ = fdc.status;
    *at++ = fdc.write_failed;
    *at++ = (irq_lines & IRQ_DISK) != 0;
    for (int drive = 0; drive < 2; drive++) {
        put32(at, uint32_t(image_position[drive].offset));
        *at++ = image_position[drive].last;
    }
}

void disk_state_load(const uint8_t* in) {
    const uint8_t* at = in;
    fdc.selected_drive = *at++ & 1;
    fdc.command = *at++;
    fdc.param_count = uint16_t(at[0] | at[1] << 8);
    at += 2;
    fdc.track = *at++;
    fdc.sector = *at++;
    fdc.sector_count = *at++;
    fdc.bytes_left = uint16_t(at[0] | at[1] << 8);
    at += 2;
    fdc.status = *at++;
    fdc.write_failed = *at++ != 0;
    if (*at++ != 0) irq_lines |= IRQ_DISK;
    else irq_lines &= uint8_t(~IRQ_DISK);
    for (int drive = 0; drive < 2; drive++) {
        image_position[drive].offset = long(get32(at));
        // The stream itself is repositioned before the next access.
        at++;
        image_position[drive].last = DIRECTION_NONE;
    }
}

static bool close_image(int drive) {
    FILE* image = disk_drives[drive].image;
    if (image) input_files_forget_stream(image);
    disk_drives[drive].image = nullptr;
    disk_drives[drive].read_only = false;
    disk_drives[drive].path[0] = '\0';
    image_position[drive] = {};
    return !image || fclose(image) == 0;
}

void bind_disk_image(int drive, FILE* image, bool read_only) {
    if (drive < 0 || drive > 1) return;
    if (disk_drives[drive].image != image) {   // rebinding must not close it
        if (!close_image(drive)) fprintf(stderr, "Disk image of drive %d not fully written\n", drive);
        disk_drives[drive].image = image;
        // The file's name, for save states, whoever opened it.
        char link[32];
        snprintf(link, sizeof link, "/proc/self/fd/%d", image ? fileno(image) : -1);
        ssize_t length = image ? readlink(link, disk_drives[drive].path, sizeof disk_drives[drive].path - 1) : -1;
        disk_drives[drive].path[length > 0 ? length : 0] = '\0';
        // No output of the run may be written over a bound image.
        if (image) input_files_note_stream(image, drive == 0 ? "disk image of drive 0" : "disk image of drive 1", INPUT_KEPT);
    }
    disk_drives[drive].read_only = image && read_only;
}

void close_disk_images() {
    for (int drive = 0; drive < 2; drive++)
        if (!close_image(drive)) fprintf(stderr, "Disk image of drive %d not fully written\n", drive);
}

void reset_disk_controller_state() {
    fdc = {};
    irq_lines &= uint8_t(~IRQ_DISK);
    for (ImagePosition& at : image_position) at.last = DIRECTION_NONE;
}
