// The cassette recorder: the played tape, its counter, the recording and
// the hook for the fast tape trap.  Left out: the signal itself (the atom
// model's cassette interface, tape_signal.cpp, plays and records through
// this), the motor (the Atom has no motor control).  The addresses of the
// kernel's tape routines are read from the Atom's kernel ROM (see
// cpu/tape_trap.cpp).
#include "emulator/machine/cassette.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "dosnames/whole_file.h"
#include "emulator/machine/csw.h"
#include "emulator/machine/machine.h"
#include "emulator/machine/machine_clock.h"
#include "emulator/machine/machine_model.h"
#include "emulator/machine/memory.h"
#include "emulator/machine/tape_signal.h"
#include "emulator/machine/uef.h"
#include "emulator/pc/program_name.h"
#include "emulator/state/settings.h"

Cassette cassette;

namespace {
// The first instructions of the kernel routines the trap takes over.
bool trapped_address(uint16_t address) {
    switch (address) {
    case 0xFBEE:   // read a byte
    case 0xFC7C:   // write a byte
    case 0xFB8E:   // wait for a block's lead tone and its "****"
    case 0xFB3B:   // SAVE: lead tone of a block
    case 0xFB61:   // SAVE: tone between header and data
    case 0xFB78:   // SAVE: the block's end
        return true;
    default:
        return false;
    }
}

// The kernel's tape pages go through the decoder while the trap is on,
// and in the atom model while the deck has a tape or records (to start and
// stop it, and to see where SAVE's blocks begin).
void update_pages() {
    bool decoded = cassette.fast || (machine_model == MACHINE_ATOM && (cassette.loaded || cassette.recording));
    for (int page = 0xFB; page <= 0xFC; page++) {
        if (decoded) decoded_pages[page] |= PAGE_READ_PLAIN;
        else decoded_pages[page] &= uint8_t(~PAGE_READ_PLAIN);
    }
    memory_map_update();
}
}  // namespace

bool cassette_insert_bytes(const uint8_t* data, size_t size, const char* shown) {
    TapeBytes tape;
    char cause[200];
    bool ok;
    if (uef_recognised(data, size)) ok = uef_parse(data, size, tape, cause, sizeof cause);
    else if (csw_recognised(data, size)) ok = csw_parse(data, size, tape, cause, sizeof cause);
    else {
        snprintf(cause, sizeof cause, "not a UEF or CSW tape image");
        ok = false;
    }
    if (!ok) {
        snprintf(cassette.error, sizeof cassette.error, "%s: %s", shown, cause);
        return false;
    }
    cassette.tape = std::move(tape);
    cassette.loaded = true;
    cassette.position = 0;
    snprintf(cassette.name, sizeof cassette.name, "%s", shown);
    tape_signal_wound();
    update_pages();
    return true;
}

bool cassette_insert(const char* path, const char* shown) {
    FILE* file = regular_fopen(path, "rb");
    if (!file) {
        snprintf(cassette.error, sizeof cassette.error, "%s: %s", shown,
                 errno == EINVAL ? "is not a regular file" : strerror(errno));
        return false;
    }
    std::vector<uint8_t> data;
    uint8_t block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) {
        data.insert(data.end(), block, block + got);
        if (data.size() > (256u << 20)) break;
    }
    bool failed = ferror(file);
    int error = errno;
    fclose(file);
    if (failed) {
        snprintf(cassette.error, sizeof cassette.error, "%s: %s", shown, strerror(error));
        return false;
    }
    if (data.size() > (256u << 20)) {
        snprintf(cassette.error, sizeof cassette.error, "%s: too large for a tape image", shown);
        return false;
    }
    return cassette_insert_bytes(data.data(), data.size(), shown);
}

void cassette_eject() {
    tape_bytes_clear(cassette.tape);
    cassette.loaded = false;
    cassette.position = 0;
    cassette.name[0] = '\0';
    tape_signal_wound();
    update_pages();
}

void cassette_rewind() {
    cassette.position = 0;
    tape_signal_wound();
}

void cassette_record_to(const char* path, const char* shown) {
    snprintf(cassette.record_path, sizeof cassette.record_path, "%s", path);
    snprintf(cassette.record_name, sizeof cassette.record_name, "%s", shown);
    size_t length = strlen(path);
    cassette.record_csw = length >= 4 && strcasecmp(path + length - 4, ".csw") == 0;
    cassette.recording = true;
    tape_bytes_clear(cassette.recorded);
    cassette.pending_tone = 0;
    tape_signal_record_start();
    update_pages();
}

bool cassette_write_recording() {
    if (!cassette.recording) return true;
    std::vector<uint8_t> image;
    if (cassette.record_csw) csw_build(cassette.recorded, image);
    else uef_build(cassette.recorded, image);
    if (whole_file_write(cassette.record_path, image.data(), image.size())) return true;
    snprintf(cassette.error, sizeof cassette.error, "%s: %s", cassette.record_name, strerror(errno));
    return false;
}

bool cassette_play_byte(uint8_t& value) {
    if (!cassette.loaded || cassette.position >= cassette.tape.data.size()) return false;
    value = cassette.tape.data[cassette.position++];
    return true;
}

bool cassette_find_block() {
    if (!cassette.loaded) return false;
    size_t at = cassette.position;
    while (at < cassette.tape.data.size() && cassette.tape.tone_before[at] < TAPE_LEAD_CYCLES) at++;
    if (at >= cassette.tape.data.size()) return false;
    cassette.position = at;
    return true;
}

void cassette_record_tone(uint32_t cycles) { cassette.pending_tone += cycles; }

bool cassette_record_byte(uint8_t value) {
    if (!tape_bytes_add(cassette.recorded, value, cassette.pending_tone)) return false;
    cassette.pending_tone = 0;
    return true;
}

void cassette_set_fast(bool on) {
    cassette.fast = on;
    update_pages();
}

void cassette_rom_fetch(uint16_t address) {
    if (!cassette.fast) {
        if (machine_model == MACHINE_ATOM) tape_signal_heard(address, cpu_access_cycle());
        return;
    }
    if (!trapped_address(address)) return;
    cassette.trap_address = address;
    irq_lines |= IRQ_TAPE;
    machine_request_attention();
}

void cassette_reset() {
    cassette.trap_address = 0;
    irq_lines &= uint8_t(~IRQ_TAPE);
    update_pages();
}

void cassette_report_write_failure() {
    fprintf(stderr, PROGRAM_NAME ": tape not written: %s\n", cassette.error);
    settings.output_failed = true;
}

void cassette_report_full() {
    snprintf(cassette.error, sizeof cassette.error, "%s: the tape is full", cassette.record_name);
    cassette_report_write_failure();
}
