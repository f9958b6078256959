// plex: the records shared by every part of the cross assembler, and the
// operations each part offers the others.  One run state, one table, one
// label table and one macro table live for the whole run.
#pragma once

#include <cstdint>
#include <cstdio>

// ---- limits the user can see ----
constexpr int MAX_LINE = 256;          // bytes of a source line, line feed included
constexpr int MAX_ROWS = 600;          // instruction table rows
constexpr int MAX_LABELS = 2000;
constexpr int MAX_MACROS = 1000;
constexpr int MAX_ARGS = 31;           // BYTE and WORD arguments
constexpr int MAX_MACRO_PARAMS = 10;
constexpr int MAX_WILD_ARGS = 8;       // argument texts kept per instruction
constexpr int TEXT_SIZE = 512;         // work buffers: room for any line plus margin
constexpr int MAX_PIPED_SOURCE = 16 << 20;   // bytes of a main source read from a pipe

// ---- run settings from the option flags ----
struct AsmOptions {
    char table_name[TEXT_SIZE];
    int object_format;        // 0 Intel, 1 MOS Technology, 2 Motorola, 3 binary
    int contiguous;
    int bytes_per_record;
    int listing_on;
    int paging;
    int page_length;
    int label_table;
    int long_labels;
    int hide_locals;
    int hex_table;
    int symbol_file;
    int avsym_form;
    int show_expanded;
    int ignore_case;
    unsigned strict;          // bit mask of optional checks
    unsigned class_mask;
    int read_buffer_size;
    int trace;
    int statistics;
    int no_banner;            // -n: no banner and no progress lines
    int unix_errors;          // -u: errors as file:line: error: text on stderr
    int notation_warnings;    // -v: warn of notations foreign to the Atom's
    int deps_file;            // -k: write a make dependency file
    char deps_name[TEXT_SIZE];
};

struct RunState {
    int pass;
    uint32_t lc;              // location counter, address units
    uint32_t stmt_lc;         // location counter at the start of the statement
    uint32_t lowest_origin;
    uint32_t highest;
    uint32_t run_start;       // start of the pending object record run
    int code_emitted;
    int errors;
    int line_number;
    int depth;                // file nesting depth
    int skipping;             // conditional skip flag
    int end_seen;
    int stmt_is_instruction;
    char module[TEXT_SIZE];
    char file_names[5][TEXT_SIZE];
    const char* current_file; // name of the file being read, for error lines
    uint8_t* image;           // 65,536 bytes
    FILE* object;
    FILE* listing;
    int write_failed;
};

struct InstrRule {
    char* mnemonic;
    char* pattern;
    uint16_t pattern_length;
    uint32_t opcode;
    uint8_t opcode_bytes;
    uint8_t arg_bytes;
    uint16_t modifier;
    uint8_t class_bits;
    uint8_t shift;
    uint16_t or_mask;
    uint8_t same_mnemonic;
    int16_t next_same;        // next row with this mnemonic, -1 at the last
};

struct TableSettings {
    int msfirst;
    int unit;                 // 1 byte, 2 for WORDADDRS
    char wildcard;
    char header_title[TEXT_SIZE];
};

struct Label {
    int32_t value;
    uint16_t flags;           // bit 0 exported, bits 1-3 segment, bit 4 local
    int id;
    char* name;
};

constexpr uint16_t LABEL_EXPORTED = 1;
constexpr uint16_t LABEL_LOCAL = 16;

struct ListingState {
    int lines_on_page;
    int page;
    int codes;
    int word_msfirst;         // byte order of WORD (LSFIRST/MSFIRST directives)
    int segment;              // segment type for new labels
    char title[TEXT_SIZE];
};

extern AsmOptions opt;
extern RunState run;
extern TableSettings tab;
extern InstrRule rules[MAX_ROWS];
extern int rule_count;
extern uint16_t mnemonic_index[1024];
extern Label labels[MAX_LABELS];
extern int label_count;
extern int exported_count;
extern ListingState lst;
extern int macro_count;

// driver
int plex_main(int argc, char** argv);
void fatal(int status, const char* message);
void options_reset();

// source reader
struct LineReader;
struct stat;
LineReader* reader_open(const char* name);    // regular files only
// A reader over a text kept by the caller (a source read from a pipe).
LineReader* reader_open_memory(const char* text, size_t size, const struct stat* info);
int reader_next(LineReader* r, char* line);   // the line's length, 0 at the end
// 1 when the last line held no carriage return, Ctrl-Z or NUL (so its
// length is its string length); 0 when it may have.
int reader_line_plain(const LineReader* r);
void reader_close(LineReader* r);
int reader_stat(LineReader* r, struct stat* info);   // the identity of the file read
extern int reader_not_regular;                 // the last reader_open met no regular file
// After open_source: the name for messages (the file beside the including
// one when found there) and the path that was opened.
extern char opened_name[TEXT_SIZE];
extern char opened_path[TEXT_SIZE];
// Says why the last open failed, when "open error" alone would not.
void report_open_failure(const char* name);

// inputs and outputs: no output replaces a file read, all are renamed into
// place at the end (output_files.cpp)
enum InputRole { INPUT_SOURCE, INPUT_INCLUDE, INPUT_TABLE };
enum OutputRole { OUT_OBJECT = 1, OUT_LISTING, OUT_EXPORT, OUT_SYMBOL, OUT_DEPS, OUT_COUNT };
void inputs_note(LineReader* r, const char* path, int role);
// The make rule "object: source includes table" and an empty rule for each
// file but the source, so that a removed INCLUDE file does not stop make.
void write_dependency_file();
const char* output_name(int role);
// False, after saying why, when one of the outputs is a file read or two are one file.
bool outputs_safe(const int* roles, int n);
FILE* output_open(int role, const char* mode);
void output_closed(FILE* f);
// Renames what the status allows (object, export, symbol and dependency
// files at 0, the listing at 0 or 1), removes the rest; the new status.
int outputs_commit(int status);
void outputs_discard();
void outputs_reset();
void read_source_file(const char* name);
void assemble_pass(int pass);                  // driver: one pass from the first statement
void write_results(uint64_t max_block_bytes);  // driver: outputs after pass 2 (0: no limit)
LineReader* open_source(const char* name);   // reader_open, bounded INCLUDE nesting
// The length of a file name without the blanks an operand keeps before its
// comment (DOS names hold none); a name of blanks alone keeps them.
size_t dos_name_length(const char* name);

// instruction table
void load_table(const char* name);
void add_row(const char* text);
int mnemonic_key(const char* m);
// The first row of exactly this mnemonic, -1 if none: its length is n and
// head holds its first eight bytes (fewer when shorter), the first lowest.
int table_find_row(const char* mnemonic, uint64_t head, size_t n);

// statements
// length: strlen(line); line can be read LISTING_SLACK bytes past it.
void assemble_line(char* line, size_t length);
int unquote(char* text);

// macros
void macro_define(const char* text);
void macro_continue(const char* text);
int macro_is_defined(const char* name);
// The line with macros expanded: line itself when none changes it, else out.
const char* macro_expand(const char* line, char* out);
void macros_reset();          // frees every macro, as at program start

// expressions
int32_t evaluate(const char* text);

// instructions
struct Encoded {
    uint32_t opcode;
    int opcode_bytes;
    int arg_bytes;
    int32_t value;
    int nargs;
    int error;                // 0, 2 unrecognized instruction, 3 unrecognized argument
    uint16_t modifier;
    uint8_t shift;
    uint16_t or_mask;
    char args[MAX_WILD_ARGS][TEXT_SIZE];
};
// The mnemonic in upper case, mlen bytes long, head its first eight bytes
// (the first lowest, fewer when shorter); upper: the operand in upper
// case, olen bytes long; the operand can be read 16 bytes past its end.
void encode(const char* mnemonic, uint64_t head, size_t mlen, const char* operand, const char* upper, size_t olen,
            Encoded* e);
void emit(const Encoded* e);

// labels
int label_define(const char* name, int32_t value);
int label_lookup(const char* name);
void labels_sort();
void labels_reset();

// object output
void object_write_range(uint32_t start, uint32_t end);
void object_write_trailer();

// listing and messages
void report_error(const char* message, const char* detail, const char* file, int pass2_only);
// "file:line: kind: message detail" on standard error, as compilers write (-u).
void report_unix_style(const char* kind, const char* message, const char* detail, const char* file);
// A warning (-v): on the console and in the listing, never counted as an error.
void report_warning(const char* text);
void write_console(const char* text);
void write_listing(const char* text);
void new_page();
// text can be read LISTING_SLACK bytes past text_len (the listing copies
// it in pieces).
constexpr int LISTING_SLACK = 16;
void list_statement(int line_number, uint32_t location, int nbytes, const char* text, size_t text_len, char marker);
void write_label_table();
void write_hex_table(uint32_t start, uint32_t end);
void write_export_file();
void write_symbol_file();
void close_output(FILE* f, const char* name);
