// The name the programs' own messages begin with: the two builds are two
// programs, and a message should say which one spoke.
#pragma once

#if VANDOR_BUILD == 8
#define PROGRAM_NAME "vandor8"
#else
#define PROGRAM_NAME "vandor"
#endif
