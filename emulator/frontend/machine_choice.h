// Which machine model a run has, and the seed of the atom model's power-on
// RAM: the --machine and --seed options, the MACHINE key of the profiles
// the run applies, and the host's default (atom in the window, classic in
// headless runs, so that every script keeps its results).
#pragma once
#include <cstdint>

#include "emulator/machine/machine_model.h"

struct MachineChoice {
    bool model_given;        // --machine on the command line (it wins over the profiles)
    MachineModel model;
    bool seed_given;
    uint64_t seed;
};
extern MachineChoice machine_choice;

// True when `word` is --machine=... or --seed=...; a bad value ends the
// program with status 2 after a message.
bool machine_choice_option(const char* word);
// "ATOM" or "CLASSIC" in any case.
bool machine_model_named(const char* name, MachineModel* model);
// Before anything is loaded: the model from the option, else from the
// profiles' MACHINE keys (`profile_model` when one was found), else the
// host's default; then the machine's power-on state for that model.
void machine_choice_settle(bool profile_model_found, MachineModel profile_model, bool window);
