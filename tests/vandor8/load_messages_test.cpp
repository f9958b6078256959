// What vandor8's start-up says while it applies a profile: the load
// messages only in maintenance mode, the printer line in both modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/frontend/printer.h"
#include "emulator/frontend/profiles.h"
#include "emulator/state/settings.h"
#include "tests/monitor/test_host.h"

namespace {

TEST(Vandor8StartMessages, LoadMessagesOnlyInMaintenanceMode) {
    // One message a row, in the order of the profile's lines; ADDRESS gets no row of its own and
    // shows only in the LOADBIN message.
    const std::vector<std::string> maintenance = {
        "Alternate Boot Address = 2A00",
        "Load 'p.bin' : Loaded (3 bytes) at address 2900",
        "Load 'h.hex' : Loaded (2 bytes)",
        "Eprom selected : 3",
        "Printer = printed.txt",
    };
    for (int run_mode : {0, 1}) {
        SCOPED_TRACE(run_mode);
        enter_scratch_directory();
        write_file("p.bin", {1, 2, 3});
        // One Intel HEX data record: two bytes, 01 and 02, at 0000. The checksum FB brings the
        // record's byte sum 02+01+02 to 00 modulo 256.
        write_text_file("h.hex", ":020000000102FB\n:00000001FF\n");
        write_text_file("VANDOR.INI", "[VANDOR8]\nALTBOOT = 2A00\nADDRESS = 2900\nLOADBIN = p.bin\n"
                                      "LOADHEX = h.hex\nROM = 3\nPRINTER = printed.txt\n");
        fresh_machine(10);
        // Set before load_profile, whose messages depend on it; 0 is maintenance mode.
        settings.run_mode = static_cast<uint16_t>(run_mode);
        EXPECT_EQ(load_profile("VANDOR8"), 1);
        ASSERT_TRUE(open_printer_output());
        close_printer_output();
        // Suppressed messages take up no rows, so the printer line moves up from row 14 to row 10
        // and four rows stay empty.
        std::vector<std::string> expected =
            run_mode ? std::vector<std::string>{"Printer = printed.txt", "", "", "", ""} : maintenance;
        EXPECT_EQ(screen_rows(10, 14), expected);
    }
}

}  // namespace
