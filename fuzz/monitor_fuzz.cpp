// The maintenance monitor's command lines: one line of at most 78
// characters per input, parsed as the monitor does and handed to its dump,
// disassembly, load and write commands.  Files the line names for writing
// go to /dev/null (the link wraps fopen and whole_file_open, the writer
// behind w), so no input writes anywhere.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dosnames/whole_file.h"
#include "emulator/cpu/cpu.h"
#include "emulator/machine/memory.h"
#include "emulator/monitor/monitor_session.h"
#include "fuzz/emulator_setup.h"
#include "fuzz/fuzz_support.h"

extern "C" FILE* __real_fopen(const char* name, const char* mode);
extern "C" FILE* __wrap_fopen(const char* name, const char* mode)
{
    return __real_fopen(mode[0] == 'r' ? name : "/dev/null", mode);
}

// whole_file_open by its mangled name: the file to be written whole is
// /dev/null, written as a stream, so nothing is renamed anywhere.
extern "C" bool __wrap__Z15whole_file_openR9WholeFilePKc(WholeFile& out, const char*)
{
    out = WholeFile{};
    out.slot = -1;
    out.direct = true;
    out.file = __real_fopen("/dev/null", "wb");
    return out.file != nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    emulator_fuzz_init();
    fuzz_write_text("a.bin", std::string("\xA9\x41\x60", 3));
    fuzz_write_text("a.hex", ":03290000A9416049\r\n:00000001FF\r\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > MONITOR_LINE_CHARS) return -1;
    emulator_fuzz_reset();
    for (int i = 0; i < 0x100; i++) atom_memory[0x2900 + i] = static_cast<uint8_t>(i * 5);
    MonitorSession& m = monitor_session;
    m = MonitorSession{};
    m.dump_address = m.edit_address = m.unassemble_address = cpu.pc;
    m.number = m.register_value = cpu.pc;
    // The console's line input keeps printable characters only.
    size_t n = 0;
    for (size_t i = 1; i < size; i++)
        if (data[i] >= 0x20 && data[i] != 0x7F) m.line[n++] = static_cast<char>(data[i]);
    m.line[n] = 0;
    std::sscanf(m.line, "%c%x", &m.command, &m.number);
    m.has_argument = std::strlen(m.line) > 1;
    switch (data[0] & 3) {
    case 0: monitor_dump(); break;
    case 1: monitor_unassemble(); break;
    case 2: monitor_load(); break;
    case 3: monitor_write(); break;
    }
    return 0;
}
