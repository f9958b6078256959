// The maintenance monitor: memory, registers, disassembly, files, and the
// commands that resume the run.
#pragma once

void maintenance_monitor();
