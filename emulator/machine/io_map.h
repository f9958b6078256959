// Which device answers at which address: the one routing of the I/O page
// (B000-BFFF) and the disk controller's registers (0A00-0A04) to the
// devices.  A new device is one file of its own and one line in each of
// io_read and io_write.
#pragma once
#include <cstdint>

// address is in page 0A or in B000-BFFF (read_byte_decoded and
// write_byte_decoded send only those here).
uint8_t io_read(uint16_t address);
void io_write(uint16_t address, uint8_t value);
// What io_read would return, without its side effects (the debugger's and
// the scripts' look at memory).
uint8_t io_peek(uint16_t address);
