// Runs single-step test vectors (JSON, the widely used per-opcode schema)
// against one build of the processor core on a flat memory, in the classic
// machine model or with --machine atom in the chip-exact one: one step as the
// run loop makes it, then registers, named RAM cells and, where the vector
// lists them, the bus accesses in order are compared.
//
// Beyond the common schema a vector may carry, in "initial" and "final", a
// "run_control" object (the RunControl fields by name) and, in "final",
// "invalid_opcode" (whether the core reported an invalid opcode).
#include "emulator/cpu/cpu.h"
#include "emulator/cpu/run_loop.h"
#include "emulator/machine/machine_model.h"
#include "emulator/machine/memory.h"
#include "tools/cpu_vectors/flat_bus.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <cstdarg>

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Set while main reads the arguments, before a vector runs, and read once per vector in run_file
// to choose between a JSON line for each vector and text for failures only.
bool json_output;
// An empty string is the pass verdict: run_file clears it before each vector and tests it
// afterwards, so a check fails a vector simply by calling problem().
std::string problems;   // readable mismatches of the vector in hand

// Appends one indented line to problems. The attribute makes the compiler check the arguments
// against the format string, and a message longer than 199 characters is cut off by vsnprintf.
void problem(const char* format, ...) __attribute__((format(printf, 1, 2)));
void problem(const char* format, ...)
{
    char text[200];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    problems += "  ";
    problems += text;
    problems += "\n";
}

// Accepts only a non-negative whole number up to limit; a negative number, a fraction or a string
// is refused. The limit is tested in the wider type before narrowing, so 65536 for pc fails
// against 0xFFFF instead of wrapping to 0. On failure out is left untouched.
bool get_number(const json& object, const char* key, unsigned limit, unsigned& out)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_unsigned() || it->get<unsigned long>() > limit)
        return false;
    out = it->get<unsigned>();
    return true;
}

// Ties a JSON key to one RunControl member. Exactly one of the three pointers is set in each row,
// and is_flag must agree with flag: the shape check goes by is_flag, while loading goes by the
// pointers.
struct RunControlField {
    const char* name;
    bool is_flag;
    bool* flag;
    uint16_t* word;
    uint8_t* byte;
};

// The rows point into the global run_control, so reading or writing through them acts on the state
// the core runs with. A key without a row here makes a vector malformed, and the row order is the
// order of the fields in the JSON output.
const RunControlField run_control_fields[] = {
    {"step_mode", true, &run_control.step_mode, nullptr, nullptr},
    {"xray_mode", true, &run_control.xray_mode, nullptr, nullptr},
    {"debug_enabled", true, &run_control.debug_enabled, nullptr, nullptr},
    {"break_detect", true, &run_control.break_detect, nullptr, nullptr},
    {"continue_after_brk", true, &run_control.continue_after_brk, nullptr, nullptr},
    {"halt_address", false, nullptr, &run_control.halt_address, nullptr},
    {"pause_ms", false, nullptr, &run_control.pause_ms, nullptr},
    {"stop_requested", true, &run_control.stop_requested, nullptr, nullptr},
    {"previous_pc", false, nullptr, &run_control.previous_pc, nullptr},
    {"current_opcode", false, nullptr, nullptr, &run_control.current_opcode},
};

// Flags become 0 or 1, so one unsigned comparison and one %X format serve all three kinds of
// field.
unsigned field_value(const RunControlField& field)
{
    if (field.flag)
        return *field.flag;
    return field.word ? *field.word : *field.byte;
}

// Returns null for an unknown key. run_control_shaped turns that into a malformed vector, which is
// why load_run_control and compare_final can use the result without a test.
const RunControlField* find_field(const std::string& name)
{
    for (const RunControlField& field : run_control_fields)
        if (name == field.name)
            return &field;
    return nullptr;
}

bool run_control_shaped(const json& object)
{
    if (!object.is_object())
        return false;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const RunControlField* field = find_field(it.key());
        if (!field)
            return false;
        // Flag rows get 0xFF here too, but it goes unused, since the test below only asks whether
        // they are boolean. So "step_mode": 1 is refused, as is "halt_address": 65536.
        unsigned limit = field->word ? 0xFFFF : 0xFF;
        if (field->is_flag ? !it->is_boolean() : !it->is_number_unsigned() || it->get<unsigned long>() > limit)
            return false;
    }
    return true;
}

// Needs an object that has passed run_control_shaped. Fields the object does not name keep what
// run_control_reset gave them.
void load_run_control(const json& object)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const RunControlField* field = find_field(it.key());
        if (field->flag)
            *field->flag = it->get<bool>();
        else if (field->word)
            *field->word = it->get<uint16_t>();
        else
            *field->byte = it->get<uint8_t>();
    }
}

// Wider than the real registers, so that get_number can fill them directly; run_step narrows them
// once the ranges are known to hold.
struct Registers {
    unsigned pc, s, a, x, y, p;
};

// Stops at the first missing or out-of-range register, so after a false result r may be only
// partly filled.
bool get_registers(const json& state, Registers& r)
{
    return state.is_object() && get_number(state, "pc", 0xFFFF, r.pc) && get_number(state, "s", 0xFF, r.s)
        && get_number(state, "a", 0xFF, r.a) && get_number(state, "x", 0xFF, r.x)
        && get_number(state, "y", 0xFF, r.y) && get_number(state, "p", 0xFF, r.p);
}

bool is_ram_cell(const json& cell)
{
    return cell.is_array() && cell.size() == 2 && cell[0].is_number_unsigned() && cell[0].get<unsigned long>() <= 0xFFFF
        && cell[1].is_number_unsigned() && cell[1].get<unsigned long>() <= 0xFF;
}

// A cycle is a RAM cell with a direction added, such as [4660, 18, "read"] for a read of 0x12 at
// 0x1234. The size is tested first because indexing past the end of a const array is undefined.
bool is_cycle(const json& cycle)
{
    return cycle.is_array() && cycle.size() == 3 && is_ram_cell(json::array({cycle[0], cycle[1]})) && cycle[2].is_string()
        && (cycle[2] == "read" || cycle[2] == "write");
}

// Checks the shape of a vector before anything runs, so a broken file is a
// clear failure rather than a half-compared one.
bool well_formed(const json& vector)
{
    // The keys must be known to exist before they are indexed, since operator[] on a const json
    // object does not insert a missing key and has undefined behaviour there.
    if (!vector.is_object() || !vector.contains("initial") || !vector.contains("final"))
        return false;
    // Scratch space: only the result of get_registers matters here, and run_step and compare_final
    // read the values again.
    Registers r;
    for (const char* part : {"initial", "final"}) {
        const json& state = vector[part];
        if (!get_registers(state, r) || !state.contains("ram") || !state["ram"].is_array())
            return false;
        for (const json& cell : state["ram"])
            if (!is_ram_cell(cell))
                return false;
    }
    if (vector["final"].contains("invalid_opcode") && !vector["final"]["invalid_opcode"].is_boolean())
        return false;
    for (const char* part : {"initial", "final"})
        if (vector[part].contains("run_control") && !run_control_shaped(vector[part]["run_control"]))
            return false;
    if (vector.contains("cycles")) {
        if (!vector["cycles"].is_array())
            return false;
        for (const json& cycle : vector["cycles"])
            if (!is_cycle(cycle))
                return false;
    }
    return true;
}

// One step as the run loop makes it, with RunControl at its program-start
// values apart from any the vector sets.
void run_step(const json& initial)
{
    // Clearing and resetting come first, so nothing carries over from the previous vector and
    // addresses not listed in "ram" hold 0.
    clear_flat_bus();
    run_control_reset();
    if (initial.contains("run_control"))
        load_run_control(initial["run_control"]);
    Registers r;
    get_registers(initial, r);
    cpu.pc = uint16_t(r.pc);
    cpu.sp = uint8_t(r.s);
    cpu.a = uint8_t(r.a);
    cpu.x = uint8_t(r.x);
    cpu.y = uint8_t(r.y);
    cpu.p = uint8_t(r.p);
    // Stored straight into the array rather than through write_byte, which would put the set-up
    // into the bus log. If an address is listed twice, the later cell wins.
    for (const json& cell : initial["ram"])
        flat_memory[cell[0].get<uint16_t>()] = cell[1].get<uint8_t>();

    // The fetch goes through read_byte, so it is the first entry in the bus log and a vector's
    // "cycles" must begin with it. The core is then entered with pc already past the opcode.
    uint8_t opcode = read_byte(cpu.pc);
    cpu.pc++;
    run_control.current_opcode = opcode;
    execute_instruction(opcode);
}

// The star takes the field width from digits, so a value of 5 prints as 05 with two digits and as
// 0005 with four.
void compare_register(const char* name, unsigned actual, unsigned expected, int digits)
{
    if (actual != expected)
        problem("%s is %0*X, expected %0*X", name, digits, actual, digits, expected);
}

// Gives text such as "read 1234=12", which fits well within the callers' 40 bytes.
void describe_access(char* text, size_t size, uint16_t address, uint8_t value, bool write)
{
    snprintf(text, size, "%s %04X=%02X", write ? "write" : "read", address, value);
}

void compare_cycles(const json& cycles)
{
    int expected_count = int(cycles.size());
    // The count goes on rising after the log is full, so it must be capped before it is used as an
    // index: 70 accesses leave 64 entries to compare.
    int logged = bus_log_count < BUS_LOG_LIMIT ? bus_log_count : BUS_LOG_LIMIT;
    for (int i = 0; i < expected_count && i < logged; i++) {
        uint16_t address = cycles[i][0].get<uint16_t>();
        uint8_t value = cycles[i][1].get<uint8_t>();
        bool write = cycles[i][2] == "write";
        const BusAccess& access = bus_log[i];
        if (access.address != address || access.value != value || access.write != write) {
            char actual_text[40], expected_text[40];
            describe_access(actual_text, sizeof actual_text, access.address, access.value, access.write);
            describe_access(expected_text, sizeof expected_text, address, value, write);
            problem("access %d is %s, expected %s", i + 1, actual_text, expected_text);
        }
    }
    // The loop covers only the part both lists share, so a difference in length is caught here.
    // With four accesses expected and five made, the four are compared and then the count is
    // reported.
    if (bus_log_count != expected_count)
        problem("%d bus accesses, expected %d", bus_log_count, expected_count);
}

// Requires a well-formed vector that run_step has just run. Every check is made even after a
// mismatch, so one report shows all the differences.
void compare_final(const json& vector)
{
    const json& final_state = vector["final"];
    Registers r;
    get_registers(final_state, r);
    compare_register("pc", cpu.pc, r.pc, 4);
    compare_register("s", cpu.sp, r.s, 2);
    compare_register("a", cpu.a, r.a, 2);
    compare_register("x", cpu.x, r.x, 2);
    compare_register("y", cpu.y, r.y, 2);
    compare_register("p", cpu.p, r.p, 2);
    for (const json& cell : final_state["ram"]) {
        uint16_t address = cell[0].get<uint16_t>();
        uint8_t expected = cell[1].get<uint8_t>();
        // Memory is read directly, because read_byte would add entries to the log that
        // compare_cycles examines below.
        if (flat_memory[address] != expected)
            problem("ram %04X is %02X, expected %02X", address, flat_memory[address], expected);
    }
    bool reported = invalid_opcode_reports > 0;
    if (final_state.contains("invalid_opcode") && final_state["invalid_opcode"].get<bool>() != reported)
        problem(reported ? "invalid opcode reported, expected none" : "no invalid opcode reported, expected one");
    // Applies whether or not the vector mentions "invalid_opcode". Without that key a single
    // report passes unremarked, but a repeated one is still a failure.
    if (invalid_opcode_reports > 1)
        problem("invalid opcode reported %d times", invalid_opcode_reports);
    if (final_state.contains("run_control")) {
        // Only the fields the vector names are compared; changes to the others are not reported.
        for (auto it = final_state["run_control"].begin(); it != final_state["run_control"].end(); ++it) {
            const RunControlField* field = find_field(it.key());
            unsigned expected = field->is_flag ? unsigned(it->get<bool>()) : it->get<unsigned>();
            if (field_value(*field) != expected)
                problem("run_control.%s is %X, expected %X", field->name, field_value(*field), expected);
        }
    }
    if (vector.contains("cycles"))
        compare_cycles(vector["cycles"]);
}

// Prints the state the core actually reached, not the expected one. It is also called for
// malformed vectors, so it checks the shape of "final" again before looking inside.
void print_json_result(const json& vector, const std::string& name, bool ok)
{
    // ordered_json keeps the keys in the order they are added, where plain json would sort them.
    ordered_json line;
    line["name"] = name;
    line["ok"] = ok;
    line["pc"] = cpu.pc;
    line["s"] = cpu.sp;
    line["a"] = cpu.a;
    line["x"] = cpu.x;
    line["y"] = cpu.y;
    line["p"] = cpu.p;
    ordered_json ram = ordered_json::array();
    // The vector supplies only the addresses; the values come from memory after the step.
    if (vector.is_object() && vector.contains("final") && vector["final"].is_object()
        && vector["final"].contains("ram") && vector["final"]["ram"].is_array())
        for (const json& cell : vector["final"]["ram"])
            if (is_ram_cell(cell))
                ram.push_back({cell[0], flat_memory[cell[0].get<uint16_t>()]});
    line["ram"] = ram;
    ordered_json cycles = ordered_json::array();
    int logged = bus_log_count < BUS_LOG_LIMIT ? bus_log_count : BUS_LOG_LIMIT;
    for (int i = 0; i < logged; i++)
        cycles.push_back({bus_log[i].address, bus_log[i].value, bus_log[i].write ? "write" : "read"});
    line["cycles"] = cycles;
    line["invalid_opcode"] = invalid_opcode_reports > 0;
    if (vector.is_object() && vector.contains("final") && vector["final"].is_object()
        && vector["final"].contains("run_control")) {
        ordered_json fields = ordered_json::object();
        // Naming "run_control" at all brings out every field in the table, not just those the
        // vector lists.
        for (const RunControlField& field : run_control_fields) {
            // Flags are stored as bool so that they print as true or false; field_value would turn
            // them into 1 or 0.
            if (field.is_flag)
                fields[field.name] = *field.flag;
            else
                fields[field.name] = field_value(field);
        }
        line["run_control"] = fields;
    }
    // dump() without an indent gives a single line, so the output holds one object per line.
    std::printf("%s\n", line.dump().c_str());
}

// Totals over all the files, printed by main and used for its exit status.
int passed, failed;

// Returns false when the file cannot be read as a JSON array.
bool run_file(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cpu_vectors: cannot open %s\n", path);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The final false turns exceptions off, so a syntax error comes back as a discarded value that
    // the next test catches.
    json vectors = json::parse(text.str(), nullptr, false);
    if (vectors.is_discarded() || !vectors.is_array()) {
        std::fprintf(stderr, "cpu_vectors: %s is not a JSON array of vectors\n", path);
        return false;
    }
    for (const json& vector : vectors) {
        problems.clear();
        std::string name = vector.is_object() && vector.contains("name") && vector["name"].is_string()
            ? vector["name"].get<std::string>() : "(unnamed)";
        if (well_formed(vector)) {
            run_step(vector["initial"]);
            compare_final(vector);
        } else {
            // Nothing was run, so the state is cleared; otherwise the JSON line would show the
            // registers and bus log of the vector before.
            clear_flat_bus();
            cpu = CpuState{};
            problem("malformed vector");
        }
        bool ok = problems.empty();
        (ok ? passed : failed)++;
        if (json_output)
            print_json_result(vector, name, ok);
        else if (!ok)
            std::printf("%s: %s\n%s", path, name.c_str(), problems.c_str());
    }
    // True even when vectors failed: those are counted in failed, while the return value speaks
    // only of the file itself.
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<const char*> files;
    // Files are gathered first and run after the loop, so an option applies to all of them
    // wherever it stands on the command line.
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--json") == 0) {
            json_output = true;
        } else if (std::strcmp(argv[i], "--cpu") == 0 && i + 1 < argc) {
            // The processor is fixed when the runner is built, so --cpu can only confirm it. A
            // --cpu or --machine with no value after it falls through to the unknown option
            // message.
            if (std::strcmp(argv[++i], CPU_NAME) != 0) {
                std::fprintf(stderr, "cpu_vectors: this runner is for %s, not %s\n", CPU_NAME, argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--machine") == 0 && i + 1 < argc) {
            const char* model = argv[++i];
            if (std::strcmp(model, "atom") == 0) {
                machine_model = MACHINE_ATOM;
            } else if (std::strcmp(model, "classic") == 0) {
                machine_model = MACHINE_CLASSIC;
            } else {
                std::fprintf(stderr, "cpu_vectors: unknown machine model %s (atom or classic)\n", model);
                return 2;
            }
        } else if (std::strncmp(argv[i], "--", 2) == 0) {
            std::fprintf(stderr, "cpu_vectors: unknown option %s\n", argv[i]);
            return 2;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: cpu_vectors --cpu r65c02|nmos6502 [--machine atom|classic] [--json] FILE.json...\n");
        return 2;
    }
    bool files_ok = true;
    // &= has no short circuit, so the remaining files still run after one that cannot be read.
    for (const char* file : files)
        files_ok &= run_file(file);
    // Printed in both modes, so with --json a reader of the output must expect this last line not
    // to be JSON.
    std::printf("%d passed, %d failed\n", passed, failed);
    // 0 means that every vector passed and every file was read, 1 that something failed; 2 is kept
    // for errors in the arguments.
    return failed == 0 && files_ok ? 0 : 1;
}
