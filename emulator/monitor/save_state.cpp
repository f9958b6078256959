// The save state file: a header with a version and a CRC-32, then one
// section per part of the machine, each a four-letter tag, a length and
// the bytes.  The sections are written and read by the plain list of calls
// below; a device that joins the machine adds its section to both lists.
// Loading checks the whole file into a staging copy before anything of the
// running machine changes.
#include "emulator/monitor/save_state.h"

#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dosnames/whole_file.h"
#include "emulator/cpu/cpu.h"
#include "emulator/cpu/run_budget.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/state/settings.h"
#include "emulator/machine/disk.h"
#include "emulator/machine/keyboard.h"
#include "emulator/machine/machine_model.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/via6522.h"
#include "emulator/machine/via_port.h"
#include "emulator/machine/video.h"
#include "emulator/monitor/debugger.h"
#include "emulator/pc/host_keyboard.h"
#include "emulator/pc/pc.h"

namespace {
// Eight characters without a terminator, so they are written and compared by sizeof and must not
// be used as a string.
const char MAGIC[8] = {'V', 'A', 'N', 'D', 'O', 'R', 'S', 'T'};
// The magic takes 8 bytes, the version 2, the build 1, a zero byte 1, the length of the sections 4
// and their CRC-32 4, which makes 20. state_save writes them in this order and parse reads them at
// fixed offsets.
constexpr size_t HEADER_BYTES = 20;
constexpr size_t STATE_FILE_MAX = 1 << 20;
// One byte less than the drive's path array, which leaves room for the terminator when a path from
// the file ends up there.
constexpr size_t DISK_NAME_MAX = sizeof(DiskDrive::path) - 1;

// ---- Byte order: little-endian throughout --------------------------------
struct Out {
    std::vector<uint8_t> bytes;
    void u8(uint8_t v) { bytes.push_back(v); }
    // The low byte goes first, so 0x1234 is stored as 34 12. The wider writers are built on this
    // one and keep the same order.
    void u16(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    void u32(uint32_t v) { u16(uint16_t(v)); u16(uint16_t(v >> 16)); }
    void u64(uint64_t v) { u32(uint32_t(v)); u32(uint32_t(v >> 32)); }
    void block(const void* data, size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    // Where the length field of the open section lies. There is one such field, so sections cannot
    // be nested and each begin needs its end before the next begin.
    size_t section_start = 0;
    void begin(const char* tag) {
        block(tag, 4);
        // Taken after the tag and before the four zero bytes, so it points at the length that
        // end() fills in once the size is known.
        section_start = bytes.size();
        u32(0);
    }
    void end() {
        // The 4 takes off the length field itself, so the length counts the contents alone. The
        // CPU section, first in the buffer, has its field at offset 4 and ends at 17: 17 - 4 - 4
        // gives 9 bytes.
        uint32_t length = uint32_t(bytes.size() - section_start - 4);
        for (int i = 0; i < 4; i++) bytes[section_start + i] = uint8_t(length >> (8 * i));
    }
};

struct In {
    const uint8_t* at;
    const uint8_t* end;
    // Once false it stays false, since need() returns it and nothing sets it back. After the first
    // short read the later ones return 0 without moving, so a caller can read a row of fields and
    // test once at the end.
    bool ok = true;
    bool need(size_t n) {
        // The bytes left are compared with n, rather than at + n with end, so a huge length from
        // the file cannot form a pointer beyond the buffer.
        if (size_t(end - at) < n) ok = false;
        return ok;
    }
    uint8_t u8() { return need(1) ? *at++ : 0; }
    // The low byte is read in a statement of its own because C++ does not fix which operand of |
    // is evaluated first. In one expression the two bytes could change places.
    uint16_t u16() { uint16_t lo = u8(); return uint16_t(lo | u8() << 8); }
    uint32_t u32() { uint32_t lo = u16(); return lo | uint32_t(u16()) << 16; }
    uint64_t u64() { uint64_t lo = u32(); return lo | uint64_t(u32()) << 32; }
    void block(void* data, size_t n) {
        // A short block copies nothing and leaves the target as it was; the failure shows up in
        // ok.
        if (!need(n)) return;
        std::memcpy(data, at, n);
        at += n;
    }
};

// Everything a state holds, staged here between reading and taking over.
struct MachineState {
    // A plain new leaves the number fields and arrays unset. That is why parse() accepts a file
    // just when every section was present, and capture() fills the fields itself.
    CpuState cpu;
    bool nmi_in_service, nmi_left_by_brk;
    uint8_t memory[0x10000];
    uint8_t selected_bank, bank_filled;
    uint8_t eproms[EPROM_BANK_COUNT * EPROM_BANK_SIZE];
    uint8_t text_attribute;
    uint8_t vdg_mode;
    bool vdg_css;
    bool screen80_active;
    uint8_t saved_text[4000];
    uint8_t saved_column, saved_row;
    uint8_t pc_mode, pc_column, pc_row;
    uint8_t pc_ram[PC_VIDEO_RAM_BYTES];
    uint16_t last_scan_code, function_key_down;
    uint8_t pc_shift_down, ctrl_mask, flags_417, flags_418, function_key_pending;
    uint64_t held_keys[2];
    uint8_t key_map[KEY_MAP_FILE_BYTES];
    uint8_t disk[DISK_STATE_BYTES];
    // Empty when no image is in the drive; open_images() then gives a null file for it.
    std::string disk_path[2];
    bool disk_read_only[2];
    RunControl run;
    uint16_t alt_boot_address;
    uint64_t instructions, paced_cycles;
    uint8_t model;
    Via6522 via;
};
MachineState staged;
// True from a successful state_stage() until state_apply_staged() takes the state up. The contents
// of staged count for nothing while it is false.
bool staged_ready = false;

void capture(MachineState& s) {
    // This list and the one in apply() mirror each other, so a new field needs a line in both as
    // well as in write_sections() and read_section().
    s.cpu = cpu;
    s.nmi_in_service = nmi_in_service;
    s.nmi_left_by_brk = nmi_left_by_brk;
    std::memcpy(s.memory, atom_memory, sizeof s.memory);
    s.selected_bank = selected_bank;
    s.bank_filled = eprom_bank_filled;
    std::memcpy(s.eproms, eprom_banks, sizeof s.eproms);
    s.text_attribute = text_attribute;
    s.vdg_mode = vdg_mode;
    s.vdg_css = vdg_css;
    s.screen80_active = screen80_active;
    std::memcpy(s.saved_text, saved_text_screen, sizeof s.saved_text);
    s.saved_column = saved_cursor_column;
    s.saved_row = saved_cursor_row;
    s.pc_mode = pc_video.mode;
    s.pc_column = pc_video.cursor_column;
    s.pc_row = pc_video.cursor_row;
    std::memcpy(s.pc_ram, pc_video.ram, sizeof s.pc_ram);
    s.last_scan_code = last_scan_code.load();
    s.function_key_down = function_key_down.load();
    s.pc_shift_down = pc_shift_down.load();
    s.ctrl_mask = ctrl_mask.load();
    s.flags_417 = bios_keyboard_flags_417.load();
    s.flags_418 = bios_keyboard_flags_418.load();
    s.function_key_pending = function_key_pending.load();
    for (int w = 0; w < 2; w++) s.held_keys[w] = held_keys[w].load();
    for (int i = 0; i < KEY_MAP_ENTRIES; i++) {
        const KeyMapEntry& e = key_map[i];
        // The six bytes are put in a fixed order by hand, so the file does not depend on how the
        // compiler lays out KeyMapEntry. apply() takes them apart in the same order.
        const uint8_t bytes[6] = {e.plain.column, e.plain.row, e.plain.shift,
                                  e.shifted.column, e.shifted.row, e.shifted.shift};
        std::memcpy(s.key_map + 6 * i, bytes, 6);
    }
    disk_state_save(s.disk);
    for (int d = 0; d < 2; d++) {
        // A path may still stand in the drive without an image, so it is saved just when an image
        // is bound. Otherwise loading would try to open a file that was not in use.
        s.disk_path[d] = disk_drives[d].image ? disk_drives[d].path : "";
        s.disk_read_only[d] = disk_drives[d].image && disk_drives[d].read_only;
    }
    s.run = run_control;
    s.alt_boot_address = settings.alt_boot_address;
    s.instructions = instructions_executed();
    s.paced_cycles = cpu_cycles;
    s.model = machine_model;
    s.via = via;
}

// The sections, in file order.  Each one is one part of the machine.
void write_sections(Out& o, const MachineState& s) {
    o.begin("CPU ");
    // The order of the fields is the format: there are no names or offsets inside a section.
    // read_section() must take them in the same order and width, and parse() refuses a file of any
    // other STATE_FORMAT_VERSION.
    o.u16(s.cpu.pc); o.u8(s.cpu.sp); o.u8(s.cpu.a); o.u8(s.cpu.x); o.u8(s.cpu.y); o.u8(s.cpu.p);
    o.u8(s.nmi_in_service); o.u8(s.nmi_left_by_brk);
    o.end();
    o.begin("MEM ");
    o.block(s.memory, sizeof s.memory);
    o.end();
    o.begin("EPRM");
    o.u8(s.selected_bank);
    o.u8(s.bank_filled);
    o.block(s.eproms, sizeof s.eproms);
    o.end();
    o.begin("IO  ");
    o.u8(s.text_attribute);
    o.end();
    o.begin("VIDE");
    // screen80_active goes before vdg_css here, unlike in MachineState; the reader follows this
    // order and not the struct's.
    o.u8(s.vdg_mode); o.u8(s.screen80_active); o.u8(s.vdg_css);
    o.block(s.saved_text, sizeof s.saved_text);
    o.u8(s.saved_column); o.u8(s.saved_row);
    o.u8(s.pc_mode); o.u8(s.pc_column); o.u8(s.pc_row);
    o.block(s.pc_ram, sizeof s.pc_ram);
    o.end();
    o.begin("KEYB");
    o.u16(s.last_scan_code); o.u16(s.function_key_down);
    o.u8(s.pc_shift_down); o.u8(s.ctrl_mask); o.u8(s.flags_417); o.u8(s.flags_418);
    o.u8(s.function_key_pending); o.u64(s.held_keys[0]); o.u64(s.held_keys[1]);
    o.block(s.key_map, sizeof s.key_map);
    o.end();
    o.begin("DISK");
    o.block(s.disk, sizeof s.disk);
    for (int d = 0; d < 2; d++) {
        // The path has its length in front and no terminator: "a.dsk" becomes 05 00 and five
        // bytes. This makes DISK the one section whose size varies.
        o.u16(uint16_t(s.disk_path[d].size()));
        o.block(s.disk_path[d].data(), s.disk_path[d].size());
        o.u8(s.disk_read_only[d]);
    }
    o.end();
    o.begin("RUN ");
    // stop_requested is left out of the file, because it belongs to the running program; apply()
    // keeps the current one.
    o.u8(s.run.step_mode); o.u8(s.run.xray_mode); o.u8(s.run.debug_enabled); o.u8(s.run.break_detect);
    o.u8(s.run.continue_after_brk); o.u16(s.run.halt_address); o.u16(s.run.pause_ms);
    o.u16(s.run.previous_pc); o.u8(s.run.current_opcode);
    o.u16(s.alt_boot_address);
    o.u64(s.instructions); o.u64(s.paced_cycles);
    o.u8(s.model);
    o.end();
    // The 6522 (the atom model's; a classic machine keeps it reset).
    const Via6522& v = s.via;
    o.begin("VIA ");
    o.u64(v.at);
    o.u8(v.ora); o.u8(v.orb); o.u8(v.ddra); o.u8(v.ddrb); o.u8(v.ira_latch); o.u8(v.irb_latch);
    o.u8(v.acr); o.u8(v.pcr); o.u8(v.ifr); o.u8(v.ier); o.u8(v.pa_in); o.u8(v.pb_in);
    o.u8(v.ca1_in); o.u8(v.ca2_in); o.u8(v.cb1_in); o.u8(v.cb2_in); o.u8(v.ca2_out); o.u8(v.cb2_out);
    o.u32(v.ca2_falls);
    o.u16(v.t1_counter); o.u16(v.t1_latch); o.u8(v.t1_reload); o.u8(v.t1_armed); o.u8(v.pb7);
    o.u16(v.t2_counter); o.u8(v.t2_latch_low); o.u8(v.t2_reload); o.u8(v.t2_armed);
    o.u8(v.sr); o.u8(v.sr_shifts); o.u8(v.sr_running); o.u64(v.sr_next);
    o.end();
}

// The values index both section_tags and the seen array in parse(), so the enum and the tags must
// stay in the same order, with SECTION_COUNT last.
enum Section { SEC_CPU, SEC_MEM, SEC_EPRM, SEC_IO, SEC_VIDE, SEC_KEYB, SEC_DISK, SEC_RUN, SEC_VIA, SECTION_COUNT };
const char* const section_tags[SECTION_COUNT] = {"CPU ", "MEM ", "EPRM", "IO  ", "VIDE", "KEYB", "DISK", "RUN ", "VIA "};

bool read_section(int which, In& in, MachineState& s) {
    switch (which) {
    case SEC_CPU:
        // One statement for each field keeps the reads in file order. The reader passed in ends
        // with this section, so a short section cannot take bytes from the next.
        s.cpu.pc = in.u16(); s.cpu.sp = in.u8(); s.cpu.a = in.u8(); s.cpu.x = in.u8(); s.cpu.y = in.u8();
        s.cpu.p = in.u8(); s.nmi_in_service = in.u8(); s.nmi_left_by_brk = in.u8();
        break;
    case SEC_MEM: in.block(s.memory, sizeof s.memory); break;
    case SEC_EPRM:
        s.selected_bank = in.u8();
        s.bank_filled = in.u8();
        in.block(s.eproms, sizeof s.eproms);
        // The checksum shows that the bytes are as they were written, not that the values are in
        // range, so values with limits are tested here and in the cases below.
        if (s.selected_bank >= EPROM_BANK_COUNT) return false;
        break;
    case SEC_IO: s.text_attribute = in.u8(); break;
    case SEC_VIDE:
        s.vdg_mode = in.u8(); s.screen80_active = in.u8(); s.vdg_css = in.u8();
        in.block(s.saved_text, sizeof s.saved_text);
        s.saved_column = in.u8(); s.saved_row = in.u8();
        s.pc_mode = in.u8(); s.pc_column = in.u8(); s.pc_row = in.u8();
        in.block(s.pc_ram, sizeof s.pc_ram);
        if (s.vdg_mode > 15 || (s.pc_mode != 3 && s.pc_mode != 4) || s.pc_column >= PC_TEXT_COLUMNS ||
            s.pc_row >= PC_TEXT_ROWS || s.saved_column >= PC_TEXT_COLUMNS || s.saved_row >= PC_TEXT_ROWS)
            return false;
        break;
    case SEC_KEYB:
        s.last_scan_code = in.u16(); s.function_key_down = in.u16();
        s.pc_shift_down = in.u8(); s.ctrl_mask = in.u8(); s.flags_417 = in.u8(); s.flags_418 = in.u8();
        s.function_key_pending = in.u8(); s.held_keys[0] = in.u64(); s.held_keys[1] = in.u64();
        in.block(s.key_map, sizeof s.key_map);
        break;
    case SEC_DISK:
        in.block(s.disk, sizeof s.disk);
        for (int d = 0; d < 2; d++) {
            uint16_t length = in.u16();
            // need() comes before the string is built, because assign() reads straight from the
            // buffer without the checks of u8() or block(). For the same reason the pointer is
            // moved on by hand below.
            if (length > DISK_NAME_MAX || !in.need(length)) return false;
            s.disk_path[d].assign(reinterpret_cast<const char*>(in.at), length);
            in.at += length;
            // fopen gets the path through c_str() and would stop at a zero byte, opening another
            // name than the one stored.
            if (s.disk_path[d].find('\0') != std::string::npos) return false;
            s.disk_read_only[d] = in.u8() != 0;
        }
        break;
    case SEC_RUN:
        s.run.step_mode = in.u8(); s.run.xray_mode = in.u8(); s.run.debug_enabled = in.u8();
        s.run.break_detect = in.u8(); s.run.continue_after_brk = in.u8(); s.run.halt_address = in.u16();
        s.run.pause_ms = in.u16(); s.run.previous_pc = in.u16(); s.run.current_opcode = in.u8();
        s.alt_boot_address = in.u16();
        s.instructions = in.u64(); s.paced_cycles = in.u64();
        s.model = in.u8();
        break;
    case SEC_VIA: {
        Via6522& v = s.via;
        v.at = in.u64();
        v.ora = in.u8(); v.orb = in.u8(); v.ddra = in.u8(); v.ddrb = in.u8(); v.ira_latch = in.u8(); v.irb_latch = in.u8();
        v.acr = in.u8(); v.pcr = in.u8(); v.ifr = in.u8(); v.ier = in.u8(); v.pa_in = in.u8(); v.pb_in = in.u8();
        v.ca1_in = in.u8(); v.ca2_in = in.u8(); v.cb1_in = in.u8(); v.cb2_in = in.u8(); v.ca2_out = in.u8(); v.cb2_out = in.u8();
        v.ca2_falls = in.u32();
        v.t1_counter = in.u16(); v.t1_latch = in.u16(); v.t1_reload = in.u8(); v.t1_armed = in.u8(); v.pb7 = in.u8();
        v.t2_counter = in.u16(); v.t2_latch_low = in.u8(); v.t2_reload = in.u8(); v.t2_armed = in.u8();
        v.sr = in.u8(); v.sr_shifts = in.u8(); v.sr_running = in.u8(); v.sr_next = in.u64();
        // The shift register has eight bits, so a higher count cannot come from a real state.
        if (v.sr_shifts > 8) return false;
        break;
    }
    }
    // Both halves count: ok is false when the section was too short, and bytes left over mean it
    // was longer than its fields.
    return in.ok && in.at == in.end;
}

// The top byte is cast before the shift because it would otherwise be an int, and a byte of 0x80
// or more moved up by 24 does not fit a signed 32-bit int.
uint32_t get_u32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24; }

// The result is false in every case, so a caller can report and leave in a single return
// statement.
bool fail(char* error, size_t size, const char* path, const char* why) {
    std::snprintf(error, size, "%s: %s", path, why);
    return false;
}

bool parse(const std::vector<uint8_t>& file, const char* path, MachineState& s, char* error, size_t size) {
    // The size is tested first, since the header fields below are read up to offset 19 without
    // further checks.
    if (file.size() < HEADER_BYTES || std::memcmp(file.data(), MAGIC, sizeof MAGIC) != 0)
        return fail(error, size, path, "not a vandor save state");
    unsigned version = unsigned(file[8] | file[9] << 8);
    if (version != STATE_FORMAT_VERSION) {
        char why[96];
        std::snprintf(why, sizeof why, "save state of format version %u, this vandor reads version %u", version,
                      STATE_FORMAT_VERSION);
        return fail(error, size, path, why);
    }
    if (file[10] != VANDOR_BUILD)
        return fail(error, size, path, file[10] == 8 ? "saved by vandor8 (NMOS 6502)" : "saved by vandor (R65C02)");
    uint32_t length = get_u32(&file[12]);
    // The length must match exactly, so a file with bytes added at the end is refused like one cut
    // short. It also bounds what the checksum below reads.
    if (length != file.size() - HEADER_BYTES) return fail(error, size, path, "truncated or damaged (wrong length)");
    // The checksum covers the sections and not the header, whose fields are compared on their own.
    uint32_t crc = uint32_t(crc32(0L, file.data() + HEADER_BYTES, uInt(length)));
    if (crc != get_u32(&file[16])) return fail(error, size, path, "damaged (checksum does not match)");
    bool seen[SECTION_COUNT] = {};
    In in{file.data() + HEADER_BYTES, file.data() + file.size()};
    while (in.at < in.end) {
        char tag[5] = {};
        in.block(tag, 4);
        uint32_t section_length = in.u32();
        // The section must fit in what is left of the file before a reader is made for it; a tag
        // or length cut off by the end is caught by the same test.
        if (!in.ok || !in.need(section_length)) return fail(error, size, path, "truncated or damaged (a section runs past the end)");
        int which = -1;
        for (int i = 0; i < SECTION_COUNT; i++)
            if (std::memcmp(tag, section_tags[i], 4) == 0) which = i;
        // A second section with the same tag would overwrite the fields of the first, so it is
        // refused rather than letting the last one win.
        if (which < 0 || seen[which]) {
            char why[80];
            std::snprintf(why, sizeof why, "%s section '%.4s'", which < 0 ? "unknown" : "repeated", tag);
            return fail(error, size, path, why);
        }
        seen[which] = true;
        In section{in.at, in.at + section_length};
        if (!read_section(which, section, s)) {
            char why[80];
            std::snprintf(why, sizeof why, "damaged section '%.4s'", tag);
            return fail(error, size, path, why);
        }
        in.at += section_length;
    }
    // The model is part of the RUN section and has no value without it, so it is compared just
    // when that section was read. A file without it fails in the loop below.
    if (seen[SEC_RUN] && s.model != machine_model)
        return fail(error, size, path,
                    s.model == MACHINE_ATOM ? "saved in the atom machine model (--machine=atom)"
                                            : "saved in the classic machine model (--machine=classic)");
    // A missing section would leave its fields unset in a new MachineState, or holding an earlier
    // load's values in staged, and apply() would copy them into the machine.
    for (int i = 0; i < SECTION_COUNT; i++) {
        if (!seen[i]) {
            char why[80];
            std::snprintf(why, sizeof why, "the section '%s' is missing", section_tags[i]);
            return fail(error, size, path, why);
        }
    }
    return true;
}

bool read_file(const char* path, std::vector<uint8_t>& bytes, char* error, size_t size) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return fail(error, size, path, std::strerror(errno));
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
        // Tested after each block, so a huge file is given up after at most one buffer beyond the
        // limit instead of being read to its end.
        if (bytes.size() > STATE_FILE_MAX) {
            std::fclose(file);
            return fail(error, size, path, "too large for a save state");
        }
    }
    bool bad = std::ferror(file);
    // fclose can change errno, so the cause of a read error is kept before the file is closed.
    int saved = errno;
    std::fclose(file);
    if (bad) return fail(error, size, path, std::strerror(saved));
    return true;
}

// Taking over a checked state; the disk images are open already.
void apply(const MachineState& s, FILE* const images[2]) {
    // Nothing from here on reports a failure, so the state must have passed parse() and
    // open_images() first; a stop halfway would leave a mixture of two machines.
    cpu = s.cpu;
    nmi_in_service = s.nmi_in_service;
    nmi_left_by_brk = s.nmi_left_by_brk;
    std::memcpy(atom_memory, s.memory, sizeof s.memory);
    selected_bank = s.selected_bank;
    eprom_bank_filled = s.bank_filled;
    std::memcpy(eprom_banks, s.eproms, sizeof s.eproms);
    text_attribute = s.text_attribute;
    // The mode goes through its function while the neighbouring values are plain assignments. They
    // follow the call, so the saved colour set and 80-column flag are what remains, whatever the
    // call does to them.
    video_select_mode(s.vdg_mode);
    vdg_css = s.vdg_css;
    screen80_active = s.screen80_active;
    std::memcpy(saved_text_screen, s.saved_text, sizeof s.saved_text);
    saved_cursor_column = s.saved_column;
    saved_cursor_row = s.saved_row;
    pc_video.mode = s.pc_mode;
    pc_video.cursor_column = s.pc_column;
    pc_video.cursor_row = s.pc_row;
    std::memcpy(pc_video.ram, s.pc_ram, sizeof s.pc_ram);
    // The count goes up after the new screen is in place. The release order means that a thread
    // which reads the new count with acquire also sees the copied bytes.
    pc_video.generation.fetch_add(1, std::memory_order_release);
    last_scan_code.store(s.last_scan_code);
    function_key_down.store(s.function_key_down);
    pc_shift_down.store(s.pc_shift_down);
    ctrl_mask.store(s.ctrl_mask);
    bios_keyboard_flags_417.store(s.flags_417);
    bios_keyboard_flags_418.store(s.flags_418);
    function_key_pending.store(s.function_key_pending);
    for (int w = 0; w < 2; w++) held_keys[w].store(s.held_keys[w]);
    for (int i = 0; i < KEY_MAP_ENTRIES; i++) {
        const uint8_t* b = s.key_map + 6 * i;
        key_map[i] = {{b[0], b[1], b[2]}, {b[3], b[4], b[5]}};
    }
    // The images are bound before the controller's own bytes are loaded, so the saved disk state
    // has the last word over anything the binding sets.
    for (int d = 0; d < 2; d++) disk_bind_image(d, images[d], s.disk_read_only[d]);
    disk_state_load(s.disk);
    bool stop = run_control.stop_requested;
    run_control = s.run;
    run_control.stop_requested = stop;   // a quit on its way is not undone
    settings.alt_boot_address = s.alt_boot_address;
    // The cycle count and the 6522 are both in place before via_port_catch_up(), which works from
    // them. Pacing starts again after that, because the count has just jumped to the saved one.
    cpu_cycles = s.paced_cycles;
    via = s.via;
    via_port_catch_up(cpu_cycles);   // its IRQ line and the devices' next turn
    restart_pacing();
}

bool open_images(const MachineState& s, FILE* images[2], char* error, size_t size) {
    for (int d = 0; d < 2; d++) {
        images[d] = nullptr;
        if (s.disk_path[d].empty()) continue;
        // The image already bound stays open as it is.
        if (disk_drives[d].image && s.disk_path[d] == disk_drives[d].path) {
            images[d] = disk_drives[d].image;
            continue;
        }
        // "r+b" needs an existing file and does not create one, so a missing image is an error
        // here instead of an empty disk.
        images[d] = std::fopen(s.disk_path[d].c_str(), s.disk_read_only[d] ? "rb" : "r+b");
        if (!images[d]) {
            std::snprintf(error, size, "disk image %s of drive %d: %s", s.disk_path[d].c_str(), d,
                          std::strerror(errno));
            // When drive 1 fails, drive 0 may have an image opened just above, which nobody else
            // would close. If it is the one still bound, the running machine goes on using it and
            // it must stay open.
            if (d == 1 && images[0] && images[0] != disk_drives[0].image) std::fclose(images[0]);
            return false;
        }
    }
    return true;
}
}  // namespace

bool state_save(const char* path, char* error, size_t error_size) {
    // On the heap because the struct holds the 64 KB of memory, the EPROM banks and the video RAM,
    // which is much for a stack.
    MachineState* s = new MachineState;
    capture(*s);
    // The sections are built in a buffer of their own because the header in front of them needs
    // their length and checksum.
    Out sections;
    write_sections(sections, *s);
    delete s;
    Out file;
    file.block(MAGIC, sizeof MAGIC);
    file.u16(STATE_FORMAT_VERSION);
    file.u8(VANDOR_BUILD);
    // This zero byte fills the header up so that the length stands at offset 12 and the checksum
    // at 16, where parse() looks for them.
    file.u8(0);
    file.u32(uint32_t(sections.bytes.size()));
    file.u32(uint32_t(crc32(0L, sections.bytes.data(), uInt(sections.bytes.size()))));
    file.block(sections.bytes.data(), sections.bytes.size());

    // Through a temporary file of its own beside the target (whole_file.h):
    // a failed save leaves the earlier state file as it was.
    if (!whole_file_write(path, file.bytes.data(), file.bytes.size()))
        return fail(error, error_size, path, std::strerror(errno));
    return true;
}

bool state_stage(const char* path, char* error, size_t error_size) {
    // Cleared first because parse() writes into staged as it goes: a file that fails halfway
    // leaves it partly overwritten, and the flag then keeps it from being applied.
    staged_ready = false;
    std::vector<uint8_t> bytes;
    if (!read_file(path, bytes, error, error_size)) return false;
    if (!parse(bytes, path, staged, error, error_size)) return false;
    staged_ready = true;
    return true;
}

bool state_staged() { return staged_ready; }

void state_apply_staged() {
    if (!staged_ready) return;
    // Cleared before the images are opened, so a staged state gets one attempt; after a failure it
    // has to be staged again.
    staged_ready = false;
    FILE* images[2];
    char error[300];
    // The images are opened before anything is changed, so a missing one leaves the machine as it
    // was. There is no caller to hand the text to, so it goes to stderr.
    if (!open_images(staged, images, error, sizeof error)) {
        std::fprintf(stderr, "vandor: %s; the state is not taken over\n", error);
        return;
    }
    apply(staged, images);
}

bool state_load(const char* path, char* error, size_t error_size) {
    std::vector<uint8_t> bytes;
    if (!read_file(path, bytes, error, error_size)) return false;
    // A copy of its own, apart from staged, so loading from the monitor does not disturb a state
    // that is waiting to be applied.
    MachineState* s = new MachineState;
    bool ok = parse(bytes, path, *s, error, error_size);
    FILE* images[2];
    // Each step runs just if the one before succeeded. Once the images are open apply() follows at
    // once and passes them to the drives, so none is left open without an owner.
    if (ok) ok = open_images(*s, images, error, error_size);
    if (ok) apply(*s, images);
    delete s;
    return ok;
}

void state_key(bool load) {
    char error[300];
    // Both directions use the one fixed file, so a save replaces the state the last one left
    // there. The outcome goes to stderr and not to the emulated screen, and the caller gets no
    // result.
    bool ok = load ? state_load(STATE_KEY_FILE, error, sizeof error) : state_save(STATE_KEY_FILE, error, sizeof error);
    if (ok) std::fprintf(stderr, "%s: state %s %s\n", VANDOR_BUILD == 8 ? "vandor8" : "vandor",
                         load ? "loaded from" : "saved to", STATE_KEY_FILE);
    else std::fprintf(stderr, "%s: %s\n", VANDOR_BUILD == 8 ? "vandor8" : "vandor", error);
}
