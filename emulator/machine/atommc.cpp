// The AtoMMC2 interface's microcontroller over a host folder.  The PIC
// board: one output latch that every read returns (a read while a buffer
// read streams moves the next byte in), the register of the last write,
// a 256-byte buffer with an 8-bit index.  Commands take their slot from
// the code (file group 0nn10xxx, data group 001000nn), run to the end
// inside the Atom's write and leave their status in the latch.  New files
// are written under a temporary name in their directory and get their own
// name at CLOSE, so that an interrupted SAVE leaves nothing half written.
#include "emulator/machine/atommc.h"

#include "emulator/machine/machine.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
// A new board: config FF, the user port all inputs.
AtommcState power_on_state() {
    // Empty braces leave the file pointers null, and a null file pointer is how the code below
    // recognises a free slot or an empty drive.
    AtommcState state = {};
    state.config = 0xFF;
    state.port_direction = 0xFF;
    state.port_value = 0xFF;
    state.heartbeat = 0x55;
    state.out = 0xFF;
    return state;
}
}  // namespace

AtommcState atommc = power_on_state();

namespace {
constexpr uint8_t CARD_SDHC = 0x0C;
constexpr uint8_t FIRMWARE_VERSION = 0x2D;
constexpr uint8_t BOOTLOADER_VERSION = 0x29;
constexpr int BOOT_RECORD_BYTES = 14;
const char BOOT_FILE[] = "BOOTDRV.CFG";

// Turns errno into the status the Atom reads, so callers must pass errno before another library
// call can change it. A full disk (ENOSPC) becomes MMC_DENIED; an errno not listed, such as the
// ELOOP that O_NOFOLLOW gives on a symbolic link, becomes MMC_DISK_FAULT.
uint8_t host_error(int error) {
    switch (error) {
    case ENOENT: return MMC_NOT_FOUND;
    case EEXIST: return MMC_EXISTS;
    case ENOTEMPTY: case EACCES: case EPERM: case EROFS: case ENOSPC: case EISDIR: case EBUSY: return MMC_DENIED;
    default: return MMC_DISK_FAULT;
    }
}

// The buffer from `from` as a name: up to its 00; none within the buffer
// is no name.
bool buffer_text(int from, char* text) {
    // On failure the text has no terminator, so callers must give up before using it. A `from` of
    // 256 skips the loop and fails too. Callers give 257 characters, enough for the whole buffer.
    for (int i = from; i < 256; i++) {
        text[i - from] = static_cast<char>(atommc.buffer[i]);
        if (atommc.buffer[i] == 0) return true;
    }
    return false;
}

// The directory an existing directory object stands for.
MmcDirectory target_of(const MmcPath& path) {
    // Works on a copy of the parent directory and adds the object's own name as one more level. An
    // empty path names the directory itself, so nothing is added: the parent "A" with the name "B"
    // gives A/B, while an empty path in "A" stays A.
    MmcDirectory dir = path.dir;
    if (!path.empty && dir.depth < MMC_PATH_DEPTH) snprintf(dir.part[dir.depth++], MMC_NAME_CHARS, "%s", path.name);
    return dir;
}

uint8_t resolve_buffer(int from, MmcPath& path) {
    char text[257];
    if (!buffer_text(from, text)) return MMC_INVALID_NAME;
    return mmc_resolve(text, atommc.cwd, path);
}

// A non-empty final_host marks a new file that has not been through CLOSE. Unless `keep` is set,
// its temporary file is deleted along with whatever was written to it. A file opened under its own
// name is just closed and keeps its contents.
void close_slot(MmcSlot& slot, bool keep) {
    if (!slot.file) return;
    fclose(slot.file);
    slot.file = nullptr;
    if (slot.final_host[0]) {
        if (!keep) unlink(slot.host);   // our own temporary file, abandoned
        slot.final_host[0] = '\0';
    }
}

// A new file under its own name: never over a file that came meanwhile.
uint8_t finish_new_file(MmcSlot& slot) {
    // RENAME_NOREPLACE makes the check and the rename one step, so a file that has taken the name
    // since the open gives EEXIST and is left alone. The errno is saved first because unlink may
    // overwrite it. After a failure the temporary file is gone and the slot has nothing pending.
    bool moved = renameat2(AT_FDCWD, slot.host, AT_FDCWD, slot.final_host, RENAME_NOREPLACE) == 0;
    int error = errno;
    if (!moved) unlink(slot.host);
    slot.final_host[0] = '\0';
    return moved ? MMC_OK : host_error(error);
}

void close_files_of(const char* host) {
    // For a new file slot.host is the temporary name, so the comparison uses the name it is going
    // to get. A match there is abandoned, not finished.
    for (MmcSlot& slot : atommc.slots)
        if (slot.file && strcmp(slot.final_host[0] ? slot.final_host : slot.host, host) == 0) close_slot(slot, false);
    for (MmcImage& image : atommc.images)
        if (image.file && strcmp(image.host, host) == 0) {
            fclose(image.file);
            image = {};
        }
}

int free_random_slot() {
    // The search starts at 1 because slot 0 belongs to commands whose slot field is 0. The callers
    // turn -1 into MMC_TOO_MANY.
    for (int n = 1; n < MMC_SLOTS; n++)
        if (!atommc.slots[n].file) return n;
    return -1;
}

bool read_only_file(const char* host) {
    struct stat info;
    // Looks at the owner's write bit, not at whether this process could write. A file that cannot
    // be examined counts as writable, so the open that follows reports the real error.
    return stat(host, &info) == 0 && !(info.st_mode & S_IWUSR);
}

// --- directories ------------------------------------------------------------

uint8_t dir_open() {
    // Cleared before anything can fail, so that after a failed open dir_read answers
    // MMC_INVALID_OBJECT and does not go on with the previous listing.
    atommc.listing_open = false;
    char text[257];
    if (!buffer_text(0, text)) return MMC_INVALID_NAME;
    int length = 0;
    while (static_cast<uint8_t>(text[length]) > 0x20) length++;
    // The name ends at the first blank or control character. The cast in the loop matters: with a
    // signed char, bytes from 80 up would be negative and end the name early.
    text[length] = '\0';
    int wildcard = static_cast<int>(strcspn(text, "*?"));
    char pattern[17] = "*";
    if (wildcard < length) {
        int separator = -1;
        for (int i = 0; i < wildcard; i++)
            if (text[i] == '/' || text[i] == '\\') separator = i;
        snprintf(pattern, sizeof pattern, "%.16s", text + (separator + 1));
        // A separator in front (/*.ATM) still means the current directory.
        text[separator < 0 ? 0 : separator] = '\0';
    }
    MmcPath path;
    uint8_t status = mmc_resolve(text, atommc.cwd, path);
    if (status == MMC_NOT_FOUND) status = MMC_NO_PATH;
    if (status != MMC_OK) return status;
    if (!path.exists || !path.is_dir) return MMC_NO_PATH;
    if (!mmc_list(target_of(path), atommc.listing)) return MMC_NO_PATH;
    // The pattern is stored only once the listing has succeeded; dir_read then filters with it,
    // one entry per command.
    snprintf(atommc.pattern, sizeof atommc.pattern, "%s", pattern);
    atommc.listing_open = true;
    return MMC_READY;
}

uint8_t dir_read() {
    if (!atommc.listing_open) return MMC_INVALID_OBJECT;
    MmcListing& listing = atommc.listing;
    // Each call goes on from listing.next, skips names that do not match and stops at the first
    // that does. When the entries run out the answer is MMC_OK instead of MMC_READY, which is how
    // the caller sees the end.
    while (listing.next < listing.count) {
        const MmcEntry& entry = listing.entry[listing.next++];
        if (!mmc_match(atommc.pattern, entry.name)) continue;
        char shown[MMC_NAME_CHARS + 2];
        snprintf(shown, sizeof shown, entry.attribute & 0x10 ? "<%s>" : "%s", entry.name);
        int at = 0;
        // The reply is the name, a 00, the attribute and the size with its low byte first: a size
        // of 1234 hexadecimal is stored as 34 12 00 00. Directories (attribute bit 10) have their
        // name in angle brackets.
        for (const char* c = shown; *c; c++) atommc.buffer[at++] = static_cast<uint8_t>(*c);
        atommc.buffer[at++] = 0;
        atommc.buffer[at++] = entry.attribute;
        for (int i = 0; i < 4; i++) atommc.buffer[at++] = static_cast<uint8_t>(entry.size >> (8 * i));
        return MMC_READY;
    }
    return MMC_OK;
}

uint8_t dir_cwd() {
    MmcPath path;
    uint8_t status = resolve_buffer(0, path);
    if (status == MMC_NOT_FOUND) status = MMC_NO_PATH;
    if (status != MMC_OK) return status;
    if (path.empty) {
        atommc.cwd.depth = 0;   // an empty path and "/" go to the root
        if (!path.dot) return MMC_OK;
    }
    if (!path.exists || !path.is_dir) return MMC_NO_PATH;
    // The path was resolved before the depth was cleared above, and target_of works from the
    // path's own copy of the directory, so a dotted path still lands where mmc_resolve put it.
    atommc.cwd = target_of(path);
    return MMC_OK;
}

uint8_t dir_make() {
    MmcPath path;
    uint8_t status = resolve_buffer(0, path);
    if (status == MMC_NOT_FOUND) return MMC_INVALID_NAME;   // "." or ".." at the root
    if (status != MMC_OK) return status;
    // Existence is tested before `blocked`, so a name that is already there answers MMC_EXISTS
    // whatever else is wrong with it.
    if (path.empty || path.dot || path.exists) return MMC_EXISTS;
    if (path.blocked) return MMC_DENIED;
    return mkdir(path.host, 0777) == 0 ? MMC_OK : host_error(errno);
}

uint8_t remove_object() {
    MmcPath path;
    uint8_t status = resolve_buffer(0, path);
    if (status != MMC_OK) return status;
    if (path.empty || path.dot) return MMC_INVALID_NAME;
    if (!path.exists) return MMC_NOT_FOUND;
    if (read_only_file(path.host)) return MMC_DENIED;
    // Slots and mounted images on this object are closed first, or they would go on using a file
    // that no longer has a name. rmdir refuses a directory with entries, and host_error makes that
    // MMC_DENIED.
    close_files_of(path.host);
    int result = path.is_dir ? rmdir(path.host) : unlink(path.host);
    return result == 0 ? MMC_OK : host_error(errno);
}

uint8_t rename_object() {
    char old_text[257];
    if (!buffer_text(0, old_text)) return MMC_INVALID_NAME;
    // The new name follows the old one's 00 directly: for "A", 00, "B", 00 the second name starts
    // at 2. If the old name's 00 is the buffer's last byte this gives 256, which is refused below,
    // after the old name has been checked.
    int second = static_cast<int>(strlen(old_text)) + 1;
    MmcPath from, to;
    uint8_t status = mmc_resolve(old_text, atommc.cwd, from);
    if (status != MMC_OK) return status;
    if (from.empty) return MMC_NOT_FOUND;
    if (from.dot) return MMC_INVALID_NAME;
    if (!from.exists) return MMC_NOT_FOUND;
    if (second >= 256) return MMC_INVALID_NAME;
    char new_text[257];
    if (!buffer_text(second, new_text)) return MMC_INVALID_NAME;
    const char* start = new_text;
    while (*start == ' ') start++;
    if (start[0] && start[1] == ':') return MMC_INVALID_NAME;   // the firmware keeps a drive here
    status = mmc_resolve(new_text, atommc.cwd, to);
    if (status == MMC_NOT_FOUND) return MMC_INVALID_NAME;
    if (status != MMC_OK) return status;
    if (to.dot) return MMC_INVALID_NAME;
    if (to.empty || to.exists) return MMC_EXISTS;
    if (to.blocked) return MMC_DENIED;
    if (from.is_dir) {
        // Not into itself: the new place's directory must not lie in it.
        MmcDirectory moved = target_of(from);
        // The target lies inside when its directory begins with all the parts of the moved one.
        // Moving A to A/B/C compares the target directory A/B with A and is refused; renaming A to
        // D has a target directory of depth 0, less than 1, and is allowed.
        bool inside = to.dir.depth >= moved.depth;
        for (int i = 0; inside && i < moved.depth; i++) inside = strcmp(to.dir.part[i], moved.part[i]) == 0;
        if (inside) return MMC_DENIED;
    }
    close_files_of(from.host);
    return renameat2(AT_FDCWD, from.host, AT_FDCWD, to.host, RENAME_NOREPLACE) == 0 ? MMC_OK : host_error(errno);
}

// --- files --------------------------------------------------------------------

uint8_t opened(int n) { return n == 0 ? MMC_OK : static_cast<uint8_t>(0x60 | n); }

uint8_t open_read(int field) {
    // A field of 0 means slot 0. Any other field only asks for a random slot: the first free one
    // is taken whatever the number, and the answer (62 for slot 2) tells the program which slot to
    // name in later commands.
    int n = field == 0 ? 0 : free_random_slot();
    if (n < 0) return MMC_TOO_MANY;
    MmcPath path;
    uint8_t status = resolve_buffer(0, path);
    // Slot 0 is reused, so its old file goes even when the new name turns out to be bad. A new
    // file still unfinished there is dropped, since only file_close gives it its name.
    if (n == 0) close_slot(atommc.slots[0], false);
    if (status != MMC_OK) return status;
    if (!path.exists || path.is_dir || path.empty) return MMC_NOT_FOUND;
    MmcSlot& slot = atommc.slots[n];
    // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link.
    int descriptor = open(path.host, O_RDONLY | O_NOFOLLOW);
    slot.file = descriptor >= 0 ? fdopen(descriptor, "rb") : nullptr;
    if (!slot.file) {
        if (descriptor >= 0) close(descriptor);
        return host_error(errno);
    }
    slot.writing = false;
    slot.pointer = 0;
    slot.attribute = static_cast<uint8_t>(0x20 | (read_only_file(path.host) ? 0x01 : 0x00));
    snprintf(slot.host, sizeof slot.host, "%s", path.host);
    slot.final_host[0] = '\0';
    return opened(n);
}

uint8_t open_write(int field, bool always) {
    // Slots are chosen as in open_read. With `always` an existing file is opened or a missing one
    // created under its own name; without it the name must be unused and the file stays temporary
    // until CLOSE.
    int n = field == 0 ? 0 : free_random_slot();
    if (n < 0) return MMC_TOO_MANY;
    MmcPath path;
    uint8_t status = resolve_buffer(0, path);
    if (n == 0) close_slot(atommc.slots[0], false);
    if (status == MMC_NOT_FOUND) status = always ? MMC_DENIED : MMC_EXISTS;   // a dot at the root
    if (status != MMC_OK) return status;
    MmcSlot& slot = atommc.slots[n];
    slot.final_host[0] = '\0';
    if (always) {
        if (path.empty || path.dot || path.is_dir || path.blocked || (path.exists && read_only_file(path.host)))
            return MMC_DENIED;
        // There is no O_TRUNC, so an existing file keeps its contents: writing 256 bytes at the
        // start of a longer file replaces only those.
        int descriptor = open(path.host, O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
        slot.file = descriptor >= 0 ? fdopen(descriptor, "r+b") : nullptr;
        if (!slot.file && descriptor >= 0) close(descriptor);
        snprintf(slot.host, sizeof slot.host, "%s", path.host);
    } else {
        if (path.empty || path.dot || path.exists) return MMC_EXISTS;
        if (path.blocked) return MMC_DENIED;
        // A new file: written under a temporary name beside it, named at CLOSE.
        const char* slash = strrchr(path.host, '/');
        // The part before the last slash is kept, so /x/A/FOO gives a temporary file in /x/A.
        // Being in the same directory keeps the later rename within one file system. mkstemp then
        // writes the real name over the X's in slot.host.
        snprintf(slot.host, sizeof slot.host, "%.*s/.atommc-XXXXXX", static_cast<int>(slash - path.host), path.host);
        int descriptor = mkstemp(slot.host);
        if (descriptor >= 0) {
            // mkstemp creates the file for its owner alone. The umask can only be read by setting
            // it, so it is set and put back at once; a mask of 022 gives the file 0644, as an
            // ordinary create would.
            mode_t mask = umask(0);
            umask(mask);
            fchmod(descriptor, 0666 & ~mask);
        }
        slot.file = descriptor >= 0 ? fdopen(descriptor, "w+b") : nullptr;
        if (!slot.file && descriptor >= 0) {
            close(descriptor);
            unlink(slot.host);
        }
        // Set only when the stream is open, because a non-empty final_host is what makes closing
        // the slot rename or delete slot.host.
        if (slot.file) snprintf(slot.final_host, sizeof slot.final_host, "%s", path.host);
    }
    if (!slot.file) return host_error(errno);
    slot.writing = true;
    slot.pointer = 0;
    return opened(n);
}

uint8_t file_close(int n) {
    MmcSlot& slot = atommc.slots[n];
    if (!slot.file) return MMC_INVALID_OBJECT;
    // Buffered bytes may reach the disk only here, so a full disk can show up first in fflush or
    // fclose. Both results are needed before a new file may get its name; on a failure the
    // temporary file is deleted.
    bool flushed = fflush(slot.file) == 0;
    bool renamed = slot.final_host[0] != '\0';
    bool closed = fclose(slot.file) == 0;
    slot.file = nullptr;
    if (!renamed) return flushed && closed ? MMC_OK : MMC_DISK_FAULT;
    if (!flushed || !closed) {
        unlink(slot.host);
        slot.final_host[0] = '\0';
        return MMC_DISK_FAULT;
    }
    return finish_new_file(slot);
}

uint32_t file_size(const MmcSlot& slot) {
    struct stat info;
    if (!slot.file) return 0;
    // fstat sees only what has reached the descriptor; without the flush, bytes just written would
    // be missing from the size.
    fflush(slot.file);
    return fstat(fileno(slot.file), &info) == 0 ? static_cast<uint32_t>(info.st_size) : 0;
}

uint8_t file_info(int n) {
    const MmcSlot& slot = atommc.slots[n];
    // Fills 13 bytes: size, first sector and pointer, each of four bytes with the low byte first,
    // then the attribute. A closed slot reports size 0 and still answers MMC_READY.
    uint32_t size = file_size(slot);
    for (int i = 0; i < 4; i++) {
        atommc.buffer[i] = static_cast<uint8_t>(size >> (8 * i));
        atommc.buffer[4 + i] = 0;   // the first sector: none on a host folder
        atommc.buffer[8 + i] = static_cast<uint8_t>(slot.pointer >> (8 * i));
    }
    atommc.buffer[12] = slot.attribute & 0x3F;
    return MMC_READY;
}

uint8_t file_seek(int n) {
    MmcSlot& slot = atommc.slots[n];
    if (!slot.file) return MMC_INVALID_OBJECT;
    // The top byte is cast before its shift because 80 or more shifted left by 24 does not fit a
    // signed int.
    uint32_t offset = atommc.buffer[0] | atommc.buffer[1] << 8 | atommc.buffer[2] << 16 |
                      static_cast<uint32_t>(atommc.buffer[3]) << 24;
    uint32_t size = file_size(slot);
    // With a size of 100 and an offset of 300, a file open for reading is left at 100, its end,
    // while one open for writing is lengthened to 300 and the gap reads as zeros. file_size has
    // already flushed the stream, so ftruncate works on the file's real length.
    if (!slot.writing && offset > size) offset = size;
    if (slot.writing && offset > size && ftruncate(fileno(slot.file), offset) != 0) return host_error(errno);
    slot.pointer = offset;
    return MMC_OK;
}

uint8_t read_bytes(int n) {
    MmcSlot& slot = atommc.slots[n];
    if (!slot.file) return MMC_INVALID_OBJECT;
    if (slot.writing) return MMC_DENIED;
    // The latch holds the byte count, and 0 stands for the full 256 that one byte cannot express.
    int amount = atommc.latch ? atommc.latch : 256;
    // slot.pointer is the true position and the stream is moved to it for each transfer, so
    // file_seek need not touch the stream.
    if (fseek(slot.file, slot.pointer, SEEK_SET) != 0) return MMC_DISK_FAULT;
    size_t got = fread(atommc.buffer, 1, amount, slot.file);
    if (ferror(slot.file)) return MMC_DISK_FAULT;
    slot.pointer += static_cast<uint32_t>(got);
    // Only random slots report a short read. Asking for 256 with 100 left moves the pointer by 100
    // and answers 60 there, but MMC_OK in slot 0; the buffer beyond those 100 bytes is not filled.
    if (n != 0 && static_cast<int>(got) < amount) return 0x60;
    return MMC_OK;
}

uint8_t write_bytes(int n) {
    MmcSlot& slot = atommc.slots[n];
    if (!slot.file) return MMC_INVALID_OBJECT;
    if (!slot.writing) return MMC_DENIED;
    int amount = atommc.latch ? atommc.latch : 256;
    if (fseek(slot.file, slot.pointer, SEEK_SET) != 0) return MMC_DISK_FAULT;
    if (fwrite(atommc.buffer, 1, amount, slot.file) != static_cast<size_t>(amount)) return MMC_DISK_FAULT;
    // Reached only after a full write, so a failed one leaves the pointer where it was and the
    // same block can be sent again.
    slot.pointer += amount;
    return MMC_OK;
}

// --- SD-DOS disk images ----------------------------------------------------------

// BOOTDRV.CFG in the current directory: four records of a 13-byte name and
// the attribute byte (FF: no image).  Written whole under a temporary name.
void save_boot_drives() {
    char dir[MMC_HOST_PATH], temporary[MMC_HOST_PATH], final_name[MMC_HOST_PATH];
    if (!mmc_directory_host_path(atommc.cwd, dir, sizeof dir)) return;
    MmcPath existing;
    MmcDirectory here = atommc.cwd;
    // Resolving the name yields the host path to replace. If a directory has that name, nothing is
    // saved. The function has no result, so a failed save does not alter the answer of the command
    // that asked for it.
    if (mmc_resolve(BOOT_FILE, here, existing) != MMC_OK || existing.is_dir) return;
    snprintf(final_name, sizeof final_name, "%s", existing.host);
    if (snprintf(temporary, sizeof temporary, "%s/.atommc-XXXXXX", dir) >= static_cast<int>(sizeof temporary)) return;
    int descriptor = mkstemp(temporary);
    if (descriptor < 0) return;
    uint8_t records[MMC_IMAGE_DRIVES * BOOT_RECORD_BYTES] = {};
    for (int d = 0; d < MMC_IMAGE_DRIVES; d++) {
        // The records start as zeros, so a short name is padded with 00. Drive 2's record begins
        // at byte 28 and its attribute is byte 41.
        memcpy(records + d * BOOT_RECORD_BYTES, atommc.images[d].name, strlen(atommc.images[d].name));
        records[d * BOOT_RECORD_BYTES + 13] = atommc.images[d].file ? atommc.images[d].attribute : 0xFF;
    }
    bool ok = write(descriptor, records, sizeof records) == static_cast<ssize_t>(sizeof records);
    mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    // close stands first in the expression so that it runs even after a failed write. The rename
    // then swaps in the complete file in one step, replacing the old one.
    ok = close(descriptor) == 0 && ok;
    if (!ok || rename(temporary, final_name) != 0) unlink(temporary);
}

void empty_drive(int d) {
    if (atommc.images[d].file) fclose(atommc.images[d].file);
    atommc.images[d] = {};
}

uint8_t mount_image(int d, const char* text) {
    // The drive is emptied before any check, so a failed mount leaves it without an image, and the
    // search for duplicates below cannot match the drive's own old one.
    empty_drive(d);
    MmcPath path;
    uint8_t status = mmc_resolve(text, atommc.cwd, path);
    if (status != MMC_OK) return status;
    if (!path.exists || path.is_dir || path.empty) return MMC_NOT_FOUND;
    uint8_t attribute = static_cast<uint8_t>(0x20 | (read_only_file(path.host) ? 0x01 : 0x00));
    // An image counts as mounted already when another drive has the same name and attribute; the
    // directory is not compared.
    for (int other = 0; other < MMC_IMAGE_DRIVES; other++)
        if (atommc.images[other].file && strcmp(atommc.images[other].name, path.name) == 0 &&
            atommc.images[other].attribute == attribute)
            return MMC_WRITE_PROTECTED;
    int descriptor = open(path.host, (attribute & 0x01 ? O_RDONLY : O_RDWR) | O_NOFOLLOW);
    FILE* file = descriptor >= 0 ? fdopen(descriptor, attribute & 0x01 ? "rb" : "r+b") : nullptr;
    if (!file) {
        if (descriptor >= 0) close(descriptor);
        return host_error(errno);
    }
    MmcImage& image = atommc.images[d];
    image.file = file;
    image.attribute = attribute;
    snprintf(image.name, sizeof image.name, "%s", path.name);
    snprintf(image.host, sizeof image.host, "%s", path.host);
    // Success answers 20, or 21 for a read-only image. Callers take 40 and above as a failure, so
    // the attribute must stay below that.
    return attribute;
}

uint8_t image_command(uint8_t code) {
    int d = atommc.latch & 3;
    switch (code) {
    case 0x12: {
        char text[257];
        int drive = atommc.buffer[0] & 3;
        // Byte 0 is the drive and the name starts at byte 1, with 12 characters at most. The
        // drives are saved after a failure too, because the failure has changed what is mounted.
        uint8_t result = buffer_text(1, text) && strlen(text) <= 12 ? mount_image(drive, text) : MMC_INVALID_NAME;
        if (result >= 0x40) empty_drive(drive);
        save_boot_drives();
        return result;
    }
    case 0x40:
        atommc.image_drive = atommc.buffer[0] & 3;
        // The drive and sector are only remembered here; commands 43 and 44 use them for their
        // transfer and do not advance them.
        atommc.image_sector = atommc.buffer[1] | atommc.buffer[2] << 8 | atommc.buffer[3] << 16 |
                              static_cast<uint32_t>(atommc.buffer[4]) << 24;
        return MMC_BUSY;   // no answer
    case 0x41: return atommc.images[d].file ? atommc.images[d].attribute : 0xFF;
    case 0x42: {
        int at = 0;
        for (const MmcImage& image : atommc.images) {
            // An empty drive adds just its 00, so a name's place in the reply still tells its
            // drive.
            for (const char* c = image.file ? image.name : ""; *c; c++) atommc.buffer[at++] = static_cast<uint8_t>(*c);
            atommc.buffer[at++] = 0;
        }
        return MMC_READY;
    }
    case 0x43:
    case 0x44: {
        MmcImage& image = atommc.images[atommc.image_drive];
        if (!image.file) return MMC_INVALID_OBJECT;
        if (code == 0x44 && (image.attribute & 0x01)) return MMC_WRITE_PROTECTED;
        // Sectors have 256 bytes, so sector 10 starts at byte 2560. The fseek is also what lets
        // one stream change between reading and writing.
        long offset = static_cast<long>(atommc.image_sector) * 256;
        if (fseek(image.file, offset, SEEK_SET) != 0) {
            empty_drive(atommc.image_drive);
            return code == 0x43 ? MMC_DISK_FAULT : MMC_INVALID_OBJECT;
        }
        if (code == 0x43) {
            size_t got = fread(atommc.buffer, 1, 256, image.file);
            if (ferror(image.file)) {
                empty_drive(atommc.image_drive);
                return MMC_DISK_FAULT;
            }
            // Beyond the end of the image the sector reads as zeros: an image of 300 bytes gives
            // 44 real bytes in sector 1 and 212 zeros.
            if (got < 256) memset(atommc.buffer + got, 0, 256 - got);
            return MMC_READY;
        }
        // Flushing each sector brings a host write error out in the command that caused it, and
        // the drive is then emptied.
        if (fwrite(atommc.buffer, 1, 256, image.file) != 256 || fflush(image.file) != 0) {
            empty_drive(atommc.image_drive);
            return 0x01;   // the firmware's bare code, without the 40
        }
        return MMC_READY;
    }
    case 0x45: save_boot_drives(); return MMC_READY;
    case 0x46: {
        for (int i = 0; i < MMC_IMAGE_DRIVES; i++) empty_drive(i);
        MmcPath path;
        if (mmc_resolve(BOOT_FILE, atommc.cwd, path) == MMC_OK && path.exists && !path.is_dir) {
            uint8_t records[MMC_IMAGE_DRIVES * BOOT_RECORD_BYTES] = {};
            int descriptor = open(path.host, O_RDONLY | O_NOFOLLOW);
            if (descriptor >= 0) {
                // A file of the wrong length is not used in part: filling the records with FF
                // marks each drive as having no image.
                if (read(descriptor, records, sizeof records) != static_cast<ssize_t>(sizeof records))
                    memset(records, 0xFF, sizeof records);
                close(descriptor);
            }
            for (int i = 0; i < MMC_IMAGE_DRIVES; i++) {
                // One byte longer than the 13 copied, so a name that fills its field still ends in
                // 00.
                char name[14] = {};
                memcpy(name, records + i * BOOT_RECORD_BYTES, 13);
                if (records[i * BOOT_RECORD_BYTES + 13] != 0xFF && name[0] && mount_image(i, name) >= 0x40)
                    empty_drive(i);
            }
        }
        // Writes back what was really mounted, so an image that could not be opened is recorded as
        // no image. This also creates the file if there was none.
        save_boot_drives();
        return MMC_READY;
    }
    case 0x47: empty_drive(d); save_boot_drives(); return MMC_READY;
    default: return MMC_BUSY;
    }
}

void command(uint8_t code) {
    int slot_field = -1;
    uint8_t base = code;
    // Takes the slot out of the code and leaves the command in its basic form. Code 31 gives slot
    // 1 and base 11, an open for reading; in the data group, code 26 gives slot 1 and base 22, a
    // read.
    if ((code & 0x98) == 0x10) {
        slot_field = (code >> 5) & 3;
        base = static_cast<uint8_t>(code & 0x97);
    } else if ((code & 0xF0) == 0x20) {
        slot_field = (code >> 2) & 3;
        base = static_cast<uint8_t>(code & 0xF3);
    }
    // A code without a slot field leaves the chosen slot as it was.
    if (slot_field >= 0) atommc.slot = static_cast<uint8_t>(slot_field);
    int n = atommc.slot;
    atommc.out = MMC_BUSY;
    switch (base) {
    case 0x00: atommc.out = dir_open(); break;
    case 0x01: atommc.out = dir_read(); break;
    case 0x02: atommc.out = dir_cwd(); break;
    case 0x04: atommc.out = dir_make(); break;
    case 0x05: case 0x14: atommc.out = remove_object(); break;
    case 0x08: atommc.out = rename_object(); break;
    case 0x10: atommc.out = file_close(n); break;
    case 0x11: atommc.out = open_read(slot_field); break;
    case 0x13: atommc.out = open_write(slot_field, false); break;
    case 0x15: atommc.out = file_info(n); break;
    case 0x16: atommc.out = file_seek(n); break;
    case 0x17: atommc.out = open_write(slot_field, true); break;
    case 0x20:
        // Puts the first byte in the latch and leaves the index on the second. Setting `last` to 2
        // makes atommc_read move on after each read; the command write itself has just set it to
        // 0.
        atommc.out = atommc.buffer[0];
        atommc.index = 1;
        atommc.last = 2;
        break;
    case 0x21:
        // Only rewinds the index so that writes to register 3 fill the buffer from its start; the
        // latch stays at MMC_BUSY.
        atommc.index = 0;
        atommc.data_written = false;
        break;
    case 0x22: atommc.out = read_bytes(n); break;
    case 0x23: atommc.out = write_bytes(n); break;
    case 0x12: case 0x40: case 0x41: case 0x42: case 0x43: case 0x44: case 0x45: case 0x46: case 0x47:
        // Gets the full code, not the base: code 32 has base 12 but is not one image_command
        // knows, so it gets no answer.
        atommc.out = image_command(code);
        break;
    case 0x80: atommc.out = CARD_SDHC; break;
    case 0xA0: atommc.out = atommc.port_direction; break;
    case 0xA1: atommc.port_direction = atommc.latch; atommc.out = MMC_READY; break;
    case 0xA2: atommc.out = atommc.port_value; break;
    case 0xA3: atommc.port_value = atommc.latch; atommc.out = MMC_READY; break;
    case 0xE0: atommc.out = FIRMWARE_VERSION; break;
    case 0xE1: atommc.out = BOOTLOADER_VERSION; break;
    case 0xF0: atommc.out = atommc.config; break;
    case 0xF1: atommc.config = atommc.latch; atommc.out = MMC_READY; break;
    case 0xFD: atommc.out = 0x00; break;
    case 0xFE:
        atommc.out = atommc.heartbeat;
        atommc.heartbeat = atommc.heartbeat == 0x55 ? 0xAA : 0x55;
        break;
    default: break;   // no answer: the latch stays at 80
    }
}
}  // namespace

bool atommc_set_folder(const char* folder) {
    // Files of the old folder are closed before the root changes. `present` must be set before the
    // reset, which reads it to decide on the interrupt.
    atommc_close();
    atommc.present = mmc_fs_set_root(folder);
    atommc_reset();
    return atommc.present;
}

void atommc_reset() {
    // A reset abandons open files, and new ones not yet closed are deleted. Mounted images, the
    // buffer, the latch and the configuration are kept.
    for (MmcSlot& slot : atommc.slots) close_slot(slot, false);
    atommc.cwd.depth = 0;
    atommc.out = 0xFF;
    atommc.last = 0;
    atommc.index = 0;
    atommc.heartbeat = 0x55;
    atommc.listing_open = false;
    // Configuration bit 20 asks for an interrupt at reset. The line stays up until the Atom next
    // reads or writes the interface.
    if (atommc.present && (atommc.config & 0x20)) irq_lines |= IRQ_ATOMMC;
    else irq_lines &= static_cast<uint8_t>(~IRQ_ATOMMC);
}

uint8_t atommc_read(uint8_t reg) {
    (void)reg;   // the board latches the address on writes only
    irq_lines &= static_cast<uint8_t>(~IRQ_ATOMMC);
    uint8_t value = atommc.out;
    // The next byte is fetched after the old value is taken, so each read returns what was
    // prepared before it. The index is eight bits wide and goes from 255 back to 0.
    if (atommc.last == 2) atommc.out = atommc.buffer[atommc.index++];
    return value;
}

void atommc_write(uint8_t reg, uint8_t value) {
    irq_lines &= static_cast<uint8_t>(~IRQ_ATOMMC);
    // Must come before the command runs, since command 20 replaces it with 2 to start a stream.
    atommc.last = reg & 7;
    switch (atommc.last) {
    case 0: command(value); break;
    case 1: atommc.latch = value; atommc.out = value; break;
    // The value written is ignored: the write just loads the next buffer byte, and the reads after
    // it stream on from there.
    case 2: atommc.out = atommc.buffer[atommc.index++]; break;
    case 3:
        atommc.buffer[atommc.index++] = value;
        atommc.data_written = true;
        break;
    default: break;
    }
}

void atommc_close() {
    for (MmcSlot& slot : atommc.slots) close_slot(slot, false);
    for (int d = 0; d < MMC_IMAGE_DRIVES; d++) empty_drive(d);
}

void atommc_power_on() {
    // The files must be closed first, because the assignment overwrites the pointers to them.
    // Images are unmounted as well, unlike at a reset.
    atommc_close();
    atommc = power_on_state();
}
