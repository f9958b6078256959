// The atom model's ROM: the processor's stores to C000-FFFF and to an empty
// bank at A000 go nowhere, loads still fill them; the classic model's ROM
// areas are memory.
#include "emulator/machine/machine_model.h"
#include "machine_fixture.h"

namespace {

struct RomProtectionTest : MachineTest {
    void TearDown() override {
        machine_model = MACHINE_CLASSIC;
        memory_map_update();
        MachineTest::TearDown();
    }
    void use(MachineModel model) {
        machine_model = model;
        memory_map_update();
    }
};

TEST_F(RomProtectionTest, StoresAndLoadsInBothModels) {
    struct Case { MachineModel model; uint8_t rom_after_store, empty_bank_after_store; };
    for (Case c : {Case{MACHINE_ATOM, 0xAA, 0x00}, Case{MACHINE_CLASSIC, 0x55, 0x55}}) {
        SetUp();
        use(c.model);
        for (uint16_t address : {0xC000, 0xD123, 0xFFFF}) {
            memory_load_byte(address, 0xAA);
            EXPECT_EQ(read_byte(address), 0xAA);
            write_byte(address, 0x55);
            EXPECT_EQ(read_byte(address), c.rom_after_store) << std::hex << address;
        }
        write_byte(0xBFFF, 3);                  // bank 3: nothing loaded
        write_byte(0xA010, 0x55);
        EXPECT_EQ(read_byte(0xA010), c.empty_bank_after_store);
        write_byte(0xBFFF, 5);                  // bank 5 holds an image: it takes stores
        memory_load_byte(0xA000, 0xAA);
        write_byte(0xA001, 0x55);
        EXPECT_EQ(read_byte(0xA001), 0x55);
        write_byte(0xBFFF, 3);
        EXPECT_EQ(read_byte(0xA001), 0x00);   // the store stayed in bank 5
        // RAM, video memory and the I/O page are untouched by it.
        write_byte(0x9F00, 0x55);
        EXPECT_EQ(read_byte(0x9F00), 0x55);
        write_byte(0xBFFF, 2);
        EXPECT_EQ(selected_bank, 2);
    }
}

}  // namespace
