// Runs the real plex program on small sources in a scratch directory and
// hands back its exit status, console text and output files.
#pragma once

#include <string>
#include <vector>

struct PlexRun {
    int status;
    std::string out;          // standard output and standard error
    std::string obj;          // t.obj
    std::string lst;          // t.lst
    std::string dir;
    std::string err;          // standard error alone, from plex_streams
};

// Writes source to t.asm (plus any extra files, as name/content pairs) and
// runs "plex <args> t.asm" there.  env is prepended to the command
// (for example "PLEXOPTS='-g2'"); PLEXOPTS and PLEXTABS are cleared otherwise.
PlexRun plex(const std::string& source, const std::string& args = "-65",
             const std::vector<std::pair<std::string, std::string>>& files = {}, const std::string& env = "");

// As plex_raw, with standard output in `out` and standard error in `err`.
PlexRun plex_streams(const std::string& args, const std::vector<std::pair<std::string, std::string>>& files = {},
                     const std::string& env = "");

// Runs "plex <args>" in a fresh scratch directory holding the given files.
PlexRun plex_raw(const std::string& args, const std::vector<std::pair<std::string, std::string>>& files = {},
                 const std::string& env = "");

std::string read_file(const std::string& path);
std::vector<std::string> split_lines(const std::string& text);
// Concatenated data bytes of the Intel hex records, as "A9 41 ..." text.
std::string intel_bytes(const std::string& obj);
// The first n bytes of the -h hex table at the end of a listing, as
// "A9 41 ..." text: the bytes of a run with errors, which writes no object.
std::string hex_table_bytes(const std::string& lst, size_t n);
// The bytes a run assembled, checked against `expected`: the object's
// records after a clean run; after errors, when no object may be written,
// the first bytes of the -h hex table (the run needs -h).
std::string emitted(const PlexRun& r, const std::string& expected);
// Lines of the console output that start with "plex: " and are assembly errors.
std::vector<std::string> error_lines(const std::string& out);
// Value of a label in a -ll label table, or -1 text when absent.
std::string long_label_value(const std::string& lst, const std::string& name);

// Messages with the trailing blanks the error lines carry.
inline const char* const kUnknownDirective = "unrecognized directive.           ";
inline const char* const kUnknownInstruction = "unrecognized instruction.         ";
inline const char* const kUnknownArgument = "unrecognized argument.            ";
inline const char* const kMisaligned = "label value misalligned.          ";
inline const char* const kLabelOverflow = "label table overflow              ";
inline const char* const kNoEnd = "No END directive before EOF.      ";
inline const char* const kExpansionTooLong = "macro expansion too long         ";
inline const char* const kTooManyMacros = "maximum number of macros exceeded ";
// The error line plex writes: message, "(detail)" when there is one, line, file.
std::string err(const std::string& message, const std::string& detail, int line, const std::string& file = "");
