// The machine model and power-on seed of a run.  The window seeds its RAM
// at random, as a real power-on does; other runs take seed 1 unless told,
// so that they repeat exactly.
#include "emulator/frontend/machine_choice.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "emulator/machine/memory.h"
#include "emulator/machine/power_on.h"
#include "emulator/pc/program_name.h"

// Command-line words are parsed into this record first, and machine_choice_settle then turns it
// into the global machine_model and, for the atom model, the RAM contents. The given flags tell a
// chosen value from a default, so options must be read before settling.
MachineChoice machine_choice = {false, MACHINE_CLASSIC, false, 0};

namespace {
constexpr uint64_t SCRIPT_SEED = 1;
}

// Case is ignored; *model is written only on a match, so a failed lookup leaves it as it was.
bool machine_model_named(const char* name, MachineModel* model) {
    if (strcasecmp(name, "atom") == 0) *model = MACHINE_ATOM;
    else if (strcasecmp(name, "classic") == 0) *model = MACHINE_CLASSIC;
    else return false;
    return true;
}

bool machine_choice_option(const char* word) {
    if (strncmp(word, "--machine=", 10) == 0) {
        if (!machine_model_named(word + 10, &machine_choice.model)) {
            fprintf(stderr, PROGRAM_NAME ": %s: the machine is atom or classic\n", word);
            exit(2);
        }
        machine_choice.model_given = true;
        return true;
    }
    if (strncmp(word, "--seed=", 7) == 0) {
        const char* digits = word + 7;
        char* end;
        errno = 0;
        unsigned long long seed = strtoull(digits, &end, 10);
        // strtoull alone would skip leading blanks and accept a sign, wrapping -1 to the maximum;
        // requiring a digit first stops that and an empty value. errno catches
        // 18446744073709551616, one past the range.
        if (*digits < '0' || *digits > '9' || *end != '\0' || errno != 0) {
            fprintf(stderr, PROGRAM_NAME ": %s needs a whole number from 0 to 18446744073709551615\n", word);
            exit(2);
        }
        machine_choice.seed = seed;
        machine_choice.seed_given = true;
        return true;
    }
    return false;
}

// The command line beats the profile, which beats the default: --machine=classic wins over an atom
// profile even in a window.
void machine_choice_settle(bool profile_model_found, MachineModel profile_model, bool window) {
    if (machine_choice.model_given) machine_model = machine_choice.model;
    else if (profile_model_found) machine_model = profile_model;
    else machine_model = window ? MACHINE_ATOM : MACHINE_CLASSIC;
    memory_map_update();   // the atom model's ROM protection
    // The classic model gets no fill here, so a given seed has no effect on it.
    if (machine_model != MACHINE_ATOM) return;
    uint64_t seed = SCRIPT_SEED;
    if (machine_choice.seed_given) {
        seed = machine_choice.seed;
    } else if (window) {
        std::random_device device;
        seed = uint64_t(device()) << 32 | device();
    }
    power_on_fill_ram(seed);
}
