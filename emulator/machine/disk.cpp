// The Atom's 8271 floppy disk controller, reduced to what the Atom's disk
// system uses: read, write and format of 256-byte sectors in image files,
// seek, drive status, and the one interrupt request of a data transfer.
#include "emulator/machine/disk.h"
#include "emulator/machine/machine_clock.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "emulator/machine/machine.h"
#include "emulator/pc/program_name.h"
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

// Where the next data byte of each image goes.  The image is read and
// written with positioned I/O on its descriptor, whole sectors at a time,
// never through a stdio buffer: a read sees the file as it is on disk now,
// whatever another program or the other drive did to it.
enum Direction : uint8_t { DIRECTION_NONE, DIRECTION_READ, DIRECTION_WRITE };
struct ImagePosition {
    long offset;
    Direction last;   // the kind of the transfer in progress, for save states
};
static ImagePosition image_position[2];

// The bytes of a write command are gathered here and go to the image in one
// pwrite when the command's last byte has come (or when the program ends
// the command early).  A signal or a closed window in the middle of the
// transfer drops them whole: the image holds the command completely or not
// at all, so a DOS catalogue (two sectors in one command) is never torn.
constexpr long MOST_BYTES = 31 * SECTOR_BYTES;   // five bits of sector count
struct PendingWrite {
    int drive;        // -1: none
    long start;       // image offset of bytes[0]
    long count;
    uint8_t bytes[MOST_BYTES];
};
static PendingWrite pending = {-1, 0, 0, {}};

// The sector last read, so that a read command costs one pread a sector.
struct SectorCache {
    int drive;        // -1: none
    long start;
    long valid;       // bytes read from the image; the rest is past its end
    uint8_t bytes[SECTOR_BYTES];
};
static SectorCache sector_cache = {-1, 0, 0, {}};

// Held while bytes go to an image; the signal thread takes it for good
// before the program leaves (disk_stop_for_exit), so no write is half done.
static std::mutex image_lock;

static FILE* selected_image() { return disk_drives[fdc.selected_drive].image; }
static bool selected_read_only() { return disk_drives[fdc.selected_drive].read_only; }

// The Atom sees a failed write as the write fault result; the user sees
// the file and the cause on stderr.
static bool failure_reported[2];   // the first failure of each binding is told

static void report_write_failure(int drive, int cause) {
    if (failure_reported[drive]) return;
    failure_reported[drive] = true;
    const char* name = disk_drives[drive].path[0] ? disk_drives[drive].path : "disk image";
    fprintf(stderr, PROGRAM_NAME ": %s: %s (drive %d: write fault)\n", name, strerror(cause), drive);
}

static bool write_all(int descriptor, const uint8_t* bytes, long count, long offset) {
    std::lock_guard<std::mutex> hold(image_lock);
    while (count > 0) {
        ssize_t done = pwrite(descriptor, bytes, size_t(count), off_t(offset));
        if (done < 0 && errno == EINTR) continue;
        if (done == 0) errno = ENOSPC;
        if (done <= 0) return false;
        bytes += done;
        count -= long(done);
        offset += long(done);
    }
    return true;
}

// The gathered bytes to the image; a failure is the command's write fault.
static void commit_pending() {
    if (pending.drive < 0) return;
    int drive = pending.drive;
    pending.drive = -1;
    FILE* image = disk_drives[drive].image;
    if (sector_cache.drive == drive) sector_cache.drive = -1;
    if (pending.count == 0 || !image) return;
    if (!write_all(fileno(image), pending.bytes, pending.count, pending.start)) {
        fdc.write_failed = true;
        report_write_failure(drive, errno);
    }
}

static void drop_pending(int drive) {
    if (pending.drive == drive) pending.drive = -1;
    if (sector_cache.drive == drive) sector_cache.drive = -1;
}

static void position_image(long offset, Direction direction) {
    commit_pending();
    ImagePosition& at = image_position[fdc.selected_drive];
    at.offset = offset;
    at.last = direction;
}

static void format_track() {
    FILE* image = selected_image();
    if (!image) return;
    if (selected_read_only()) {
        fdc.write_refused = true;
        return;
    }
    position_image(fdc.track * TRACK_BYTES, DIRECTION_WRITE);
    ImagePosition& at = image_position[fdc.selected_drive];
    static uint8_t fill[0x10000];
    if (fill[0] != 0xE5) memset(fill, 0xE5, sizeof fill);
    sector_cache.drive = -1;
    if (!write_all(fileno(image), fill, fdc.bytes_left, at.offset)) {
        fdc.write_failed = true;
        report_write_failure(fdc.selected_drive, errno);
    }
    at.offset += fdc.bytes_left;
}

static void write_command(uint8_t value) {
    commit_pending();   // a command the program ended early, as written so far
    sector_cache.drive = -1;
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
            if (selected_image())
                position_image(fdc.track * TRACK_BYTES + fdc.sector * SECTOR_BYTES,
                               fdc.command == COMMAND_WRITE_DATA ? DIRECTION_WRITE : DIRECTION_READ);
            fdc.status |= STATUS_BUSY_AND_REQUEST;
            irq_lines |= IRQ_DISK;
            machine_request_attention();   // the run loop takes the request from here on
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
        if (pending.drive != fdc.selected_drive || pending.start + pending.count != at.offset ||
            pending.count == MOST_BYTES) {
            commit_pending();
            pending.drive = fdc.selected_drive;
            pending.start = at.offset;
            pending.count = 0;
        }
        pending.bytes[pending.count++] = value;
        at.offset++;
    }
    fdc.status |= STATUS_BUSY_AND_REQUEST;
    bool last = fdc.bytes_left == 1;
    count_data_byte();
    // The command's last byte: the whole command goes to the image now.
    // Bytes past it wait for the next command, as one more transfer.
    if (last) commit_pending();
}

static uint8_t read_data() {
    FILE* image = selected_image();
    if (!image) {
        fdc.status &= STATUS_IDLE_MASK;
        return 0x00;
    }
    commit_pending();   // a stray byte written since: the read sees it
    ImagePosition& at = image_position[fdc.selected_drive];
    long sector_start = at.offset - at.offset % SECTOR_BYTES;
    if (sector_cache.drive != fdc.selected_drive || sector_cache.start != sector_start) {
        ssize_t got;
        do got = pread(fileno(image), sector_cache.bytes, SECTOR_BYTES, off_t(sector_start));
        while (got < 0 && errno == EINTR);
        sector_cache.drive = fdc.selected_drive;
        sector_cache.start = sector_start;
        sector_cache.valid = got > 0 ? long(got) : 0;
    }
    long index = at.offset - sector_start;
    int c = index < sector_cache.valid ? sector_cache.bytes[index] : 0xFF;   // FF past the end of the image
    at.offset++;
    // The next read command reads afresh: another program may have written since.
    if (at.offset % SECTOR_BYTES == 0) sector_cache.drive = -1;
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
    commit_pending();   // the transfer is over: nothing may stay in a buffer
    if (fdc.write_refused) return RESULT_WRITE_PROTECTED;
    return fdc.write_failed ? RESULT_WRITE_FAULT : RESULT_OK;
}

void disk_register_write(int reg, uint8_t value) {
    switch (reg) {
    case 0: write_command(value); break;
    case 1: write_parameter(value); break;
    case 2:
        commit_pending();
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
// drive the offset (4) and the direction; write refused; zeros up to byte
// 32; then the bytes a write command has gathered and not yet written: the
// drive (FF for none), the image offset (4), the count (2) and MOST_BYTES.
static_assert(DISK_STATE_BYTES == 32 + 7 + MOST_BYTES, "disk.h's size of the state");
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
    *at++ = fdc.write_refused;
    at = out + 32;
    *at++ = pending.drive < 0 ? 0xFF : uint8_t(pending.drive);
    put32(at, uint32_t(pending.start));
    *at++ = uint8_t(pending.count);
    *at++ = uint8_t(pending.count >> 8);
    if (pending.drive >= 0) memcpy(at, pending.bytes, size_t(pending.count));
}

void disk_state_load(const uint8_t* in) {
    const uint8_t* at = in;
    sector_cache.drive = -1;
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
        uint8_t last = *at++;
        image_position[drive].last = last <= DIRECTION_WRITE ? Direction(last) : DIRECTION_NONE;
    }
    fdc.write_refused = *at++ != 0;
    at = in + 32;
    uint8_t drive = *at++;
    pending.start = long(get32(at));
    pending.count = long(at[0] | at[1] << 8);
    at += 2;
    // A count past the buffer cannot come from a save: nothing is pending then.
    pending.drive = drive <= 1 && pending.count <= MOST_BYTES ? drive : -1;
    if (pending.drive >= 0) memcpy(pending.bytes, at, size_t(pending.count));
}

static bool close_image(int drive) {
    FILE* image = disk_drives[drive].image;
    drop_pending(drive);   // a transfer cut short by the end of the run is not written half
    failure_reported[drive] = false;
    if (image) input_files_forget_stream(image);
    disk_drives[drive].image = nullptr;
    disk_drives[drive].read_only = false;
    disk_drives[drive].path[0] = '\0';
    image_position[drive] = {};
    return !image || fclose(image) == 0;
}

void disk_bind_image(int drive, FILE* image, bool read_only) {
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

void disk_close_images() {
    for (int drive = 0; drive < 2; drive++)
        if (!close_image(drive)) fprintf(stderr, "Disk image of drive %d not fully written\n", drive);
}

bool disk_lock_image(FILE* image, bool read_only) {
    if (!image) return true;
    int descriptor = fileno(image);
    if (read_only) {
        flock(descriptor, LOCK_SH | LOCK_NB);   // a reader keeps writers out, if it can
        return true;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) return true;   // a file system without locks: as before
    flock(descriptor, LOCK_SH | LOCK_NB);
    return false;
}

void disk_stop_for_exit() {
    image_lock.lock();   // held to the end: a pwrite in progress finishes first
    pending.drive = -1;
}

void disk_reset() {
    pending.drive = -1;
    sector_cache.drive = -1;
    fdc = {};
    irq_lines &= uint8_t(~IRQ_DISK);
    for (ImagePosition& at : image_position) at.last = DIRECTION_NONE;
}
