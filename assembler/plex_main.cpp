// plex: the table-driven two-pass cross assembler, as a program.
#include "assembler/plex.h"

int main(int argc, char** argv)
{
    return plex_main(argc, argv);
}
