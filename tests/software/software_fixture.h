// Whole-program runs of vandor and vandor8 on the Atom's ROMs with small
// program files made by the test: a BASIC program and a machine-code
// program as .atm files.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/monitor/test_host.h"
#include "tests/monitor/vandor_run.h"

// An .atm file: the name padded to 16 bytes, load, exec and length, the body.
inline std::vector<uint8_t> atm_file(const std::string& name, unsigned load, unsigned exec, const std::string& body) {
    std::string bytes = name + std::string(16 - name.size(), '\0');
    for (unsigned word : {load, exec, static_cast<unsigned>(body.size())}) {
        bytes += static_cast<char>(word & 0xFF);
        bytes += static_cast<char>(word >> 8);
    }
    bytes += body;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// 10 P."HELLO" / 20 END at 2900, execution address C2B2 (BASIC).
inline std::vector<uint8_t> hello_atm() {
    return atm_file("HELLO", 0x2900, 0xC2B2, std::string("\x0D\x00\x0AP.\"HELLO\"\x0D\x00\x14" "END\x0D\xFF", 20));
}

// LDA #'A' / JSR OSWRCH / RTS at 3000.
inline std::vector<uint8_t> code_atm() { return atm_file("CODE", 0x3000, 0x3000, "\xA9\x41\x20\xF4\xFF\x60"); }

// The first `count` rows of an Atom screen dump.
inline std::vector<std::string> atom_rows(const std::string& file, size_t count) {
    std::vector<std::string> lines = text_lines(file);
    lines.resize(count);
    return lines;
}

// Every test runs in both builds and both machine models.
struct Setup { const char* program; const char* machine; };
inline void PrintTo(const Setup& setup, std::ostream* out) { *out << setup.program << " " << setup.machine; }
inline std::string setup_name(const ::testing::TestParamInfo<Setup>& info) {
    return std::string(info.param.program) + "_" + info.param.machine;
}

class SoftwareRun : public ::testing::TestWithParam<Setup> {
protected:
    void SetUp() override {
        if (!atom_roms_present()) GTEST_SKIP() << "Atom ROMs not found in " << ROMS_DIR;
        enter_scratch_directory();
    }
    const char* program() const { return GetParam().program; }
    // The model's option, then the test's words.
    std::string words(const std::string& rest) const { return std::string("--machine=") + GetParam().machine + " " + rest; }
    int run(const std::string& script, const std::string& rest = "", const std::string& more_profiles = "") const {
        return run_vandor_script(script, program(), words(rest), more_profiles);
    }
};

#define SOFTWARE_SETUPS                                                                                  \
    ::testing::Values(Setup{"vandor", "classic"}, Setup{"vandor", "atom"}, Setup{"vandor8", "classic"}, \
                      Setup{"vandor8", "atom"}),                                                         \
        setup_name
