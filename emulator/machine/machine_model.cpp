#include "emulator/machine/machine_model.h"

MachineModel machine_model = MACHINE_CLASSIC;
