/*
 * Holds the model switch devices read; any value but MACHINE_ATOM is named "classic".
 */
#include "emulator/machine/machine_model.h"

MachineModel machine_model = MACHINE_CLASSIC;

const char* machine_model_name() { return machine_model == MACHINE_ATOM ? "atom" : "classic"; }
