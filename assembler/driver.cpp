// plex driver: gathers the words of the command line and PLEXOPTS, applies
// the option flags, opens the outputs, runs both passes and writes what
// comes after them; owns the run state and the memory image.
#include "assembler/plex.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

AsmOptions opt;
RunState run;

namespace {

const char* const usage_lines[] = {
    "plex -<nn> [-options] src_file [obj_file [lst_file [exp_file [sym_file]]]]\n",
    "Option Flags defined as follows:\n",
    "  -<nn>    Table (48=8048 65=6502 51=8051 85=8085 80=z80)\n",
    "                 (68=6800 05=6805 70=TMS7000 32=TMS320)\n",
    "  -t<tab>    Table (alternate form of above)\n",
    "  -a         Assembly control (strict error checking)\n",
    "  -b         Produce object in binary format\n",
    "  -c         Object file written as a contigous block\n",
    "  -d<macro>  Define macro\n",
    "  -e         Show source lines with macros expanded\n",
    "  -f<xx>     Fill entire memory space with 'xx' (hex)\n",
    "  -g<x>      Obj format (0=Intel,1=MOSTech,2=Motorola,3=bin)\n",
    "  -h         Produce hex table of the assembled code\n",
    "  -i         Ignore case in labels\n",
    "  -l[al]     Produce a label table in the listing[l=long,a=all]\n",
    "  -m         Produce object in MOS Technology format\n",
    "  -o<xx>     Define number of bytes per obj record = <xx>\n",
    "  -p<lines>  Page the listing file\n",
    "  -q         Quiet, disable the listing file\n",
    "  -r<kb>     Set read buffer size (KB)\n",
    "  -s         Write a symbol table file\n",
    "  -x<xx>     Enable extended instruction set (if any)\n",
};

// The options this tool set added, shown after the usage above by --help.
const char* const more_usage_lines[] = {
    "More option flags:\n",
    "  -k[file]   Write a make dependency file (default: source base name + .d)\n",
    "  -n         No banner and no progress lines\n",
    "  -u         Errors as file:line: error: text on standard error\n",
    "  -v         Warn of other assemblers' notation ($41, #$41, 0x41, %1010)\n",
    "  -y         Print elapsed time and lines per second\n",
    "  -z         Debugging trace on standard error\n",
    "  --help     This text\n",
    "Environment: PLEXOPTS (option words read after the command line's),\n",
    "PLEXTABS (the folder of the table files).  Manual: man plex.\n",
};

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

unsigned read_hex(const char* p)
{
    unsigned v = 0;
    while (hex_digit(*p) >= 0) v = (v << 4) | static_cast<unsigned>(hex_digit(*p++));
    return v;
}

unsigned single_digit(char c)
{
    int d = hex_digit(c);
    return d >= 0 ? static_cast<unsigned>(d) : static_cast<unsigned>(c) & 15;
}

// A table name cut to fit would read some other table.
void set_table_name(const char* name)
{
    if (strlen(name) >= sizeof opt.table_name) {
        printf("plex: table name too long (max %d characters): %s\n", TEXT_SIZE - 1, name);
        fatal(3, nullptr);
    }
    snprintf(opt.table_name, sizeof opt.table_name, "%s", name);
}

void process_option(const char* word)
{
    char c = word[1];
    const char* rest = word + 2;
    if (c >= '0' && c <= '9') {
        set_table_name(word + 1);
        load_table(opt.table_name);
        return;
    }
    if (c == 'y') {
        opt.statistics = 1;
        return;
    }
    switch (c >= 'A' && c <= 'Z' ? c + 32 : c) {
    case 't':
        set_table_name(rest);
        load_table(opt.table_name);
        break;
    case 'a': opt.strict = *rest ? read_hex(rest) : 255; break;
    case 'b':
        opt.object_format = 3;
        opt.contiguous = 1;
        break;
    case 'c': opt.contiguous = 1; break;
    case 'd': macro_define(rest); break;
    case 'e': opt.show_expanded = 1; break;
    case 'f': memset(run.image, static_cast<int>(read_hex(rest) & 0xFF), 65536); break;
    case 'g':
        if (*rest) {
            int f = atoi(rest);
            opt.object_format = (f >= 0 && f <= 3) ? f : 0;
        }
        break;
    case 'h': opt.hex_table = 1; break;
    case 'i': opt.ignore_case = 1; break;
    case 'k':
        // The name is taken when the file names are known (base name + .d).
        if (strlen(rest) >= sizeof opt.deps_name) {
            printf("plex: file name too long (max %d characters): %s\n", TEXT_SIZE - 1, rest);
            fatal(3, nullptr);
        }
        opt.deps_file = 1;
        snprintf(opt.deps_name, sizeof opt.deps_name, "%s", rest);
        break;
    case 'l':
        opt.label_table = 1;
        for (const char* p = rest; *p; p++) {
            if (*p == 'l') opt.long_labels = 1;
            if (*p == 'a') opt.hide_locals = 0;
        }
        break;
    case 'm': opt.object_format = 1; break;
    case 'n': opt.no_banner = 1; break;
    case 'o':
        if (*rest) opt.bytes_per_record = static_cast<int>(read_hex(rest) & 0xFFFF);
        break;
    case 'p': {
        opt.paging = 1;
        if (*rest) {
            int n = atoi(rest);
            opt.page_length = (n >= 5 && n <= 256) ? n : 63;
        }
        break;
    }
    case 'q': opt.listing_on = 0; break;
    case 'r':
        if (*rest) {
            unsigned d = single_digit(*rest);
            opt.read_buffer_size = static_cast<int>((d ? d : 1) * 1024);
        }
        break;
    case 's': opt.symbol_file = 1; break;
    case 'u': opt.unix_errors = 1; break;
    case 'v': opt.notation_warnings = 1; break;
    case 'x': opt.class_mask = *rest ? single_digit(*rest) : 255; break;
    case 'z': opt.trace = 1; break;
    default: printf("plex: unknown option flag = %s\n", word); break;
    }
}

// The base name ends at the first '.' of the last path component, so that
// ./prog.asm gives ./prog.obj rather than a hidden ".obj".
std::string base_name(const char* name)
{
    const char* slash = strrchr(name, '/');
    const char* from = slash ? slash + 1 : name;
    const char* dot = strchr(from, '.');
    return dot ? std::string(name, static_cast<size_t>(dot - name)) : std::string(name);
}

} // namespace

void options_reset()
{
    memset(&opt, 0, sizeof opt);
    opt.bytes_per_record = 24;
    opt.listing_on = 1;
    opt.page_length = 63;
    opt.hide_locals = 1;
    opt.class_mask = 1;
    opt.read_buffer_size = 2048;
}

void fatal(int status, const char* message)
{
    // Whatever stops the run, the files it was writing stay as they were.
    outputs_discard();
    if (message) fputs(message, stdout);
    fflush(stdout);
    exit(status);
}


// One pass over the source: pass 1 defines the labels and sorts them,
// pass 2 encodes, both from the program's first statement.
void assemble_pass(int pass)
{
    run.lc = 0;
    run.end_seen = 0;
    snprintf(run.module, sizeof run.module, "%s", "noname");
    if (pass == 1) {
        run.highest = 0;
        run.lowest_origin = 0x0000FFFF;
        run.errors = 0;
        if (opt.paging) new_page();
    } else {
        run.run_start = 0;
    }
    run.pass = pass;
    read_source_file(run.file_names[0]);
    if (pass == 1) labels_sort();
}

// After pass 2: the contiguous block, the trailer, the tables and the
// export and symbol files.  `max_block_bytes` other than 0 leaves out a
// block or hex table larger than that (the fuzz runner's limit).
void write_results(uint64_t max_block_bytes)
{
    if (run.lowest_origin == 0x0000FFFF) run.lowest_origin = 0;
    if (run.lc == 0 && run.highest > 0) run.highest = 0;
    uint32_t unit = static_cast<uint32_t>(tab.unit);
    bool too_big = max_block_bytes != 0 && run.highest > run.lowest_origin &&
                   uint64_t(run.highest - run.lowest_origin) * unit > max_block_bytes;
    if (opt.contiguous && !too_big) object_write_range(run.lowest_origin * unit, run.highest * unit);
    if (opt.object_format != 3) object_write_trailer();
    if (opt.label_table) write_label_table();
    if (opt.hex_table && !too_big) write_hex_table(run.lowest_origin * unit, run.highest * unit);
    if (exported_count > 0) write_export_file();
    if (opt.symbol_file) write_symbol_file();
    // An IF left open at the end of the source would hide this error, and a
    // run with no data records would end as a success.
    if (!run.end_seen) {
        run.skipping = 0;
        report_error("No END directive before EOF.      ", "", run.file_names[0], 0);
    }
}

int plex_main(int argc, char** argv)
{
    time_t started = time(nullptr);
    struct timespec t0;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    options_reset();
    memset(&run, 0, sizeof run);
    // Zero as the program starts and touched only where code lands (every
    // page a run touches costs it a page fault, some 1.5 us here; a
    // calloc'd image touched all 16).  A second run in one process starts
    // from zero too.
    // On a page boundary, so that code from a page boundary on touches no
    // page more than it fills.
    alignas(4096) static uint8_t image[65536];
    static bool image_used;
    if (image_used) memset(image, 0, sizeof image);
    image_used = true;
    run.image = image;
    snprintf(tab.header_title, sizeof tab.header_title, "%s", "PLEX Assembler.         ");
    tab.unit = 1;
    tab.wildcard = '*';
    lst.codes = 1;
    snprintf(lst.title, sizeof lst.title, "%s", "Quorvane Incorporated.   ");

    // --help alone: the usage and the added options, and nothing assembled.
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        for (const char* line : usage_lines) fputs(line, stdout);
        for (const char* line : more_usage_lines) fputs(line, stdout);
        return 0;
    }
    std::vector<std::string> words;
    for (int i = 0; i < argc; i++) words.emplace_back(argv[i]);
    const char* env = getenv("PLEXOPTS");
    // An empty value gives no words: on DOS "SET PLEXOPTS=" removes the
    // variable, so an empty one can only mean "no options".
    if (env && *env) {
        // Pieces split at runs of blanks; a leading blank gives an empty first piece.
        const char* p = env;
        for (;;) {
            const char* start = p;
            while (*p && !strchr(" \t\r\n\v\f", *p)) p++;
            words.emplace_back(start, static_cast<size_t>(p - start));
            while (*p && strchr(" \t\r\n\v\f", *p)) p++;
            if (!*p) break;
        }
    }

    std::vector<std::string> files;
    for (size_t i = 1; i < words.size(); i++) {
        const char* w = words[i].c_str();
        if (w[0] == '-') {
            process_option(w);
        } else if (strlen(w) < 3) {
            printf("plex: file name too short (possibly garbled option flag): %s\n", w);
        } else {
            files.push_back(words[i]);
        }
    }
    if (!opt.no_banner) {
        printf("%s  Version 2.8.3, December, 1990.\n", tab.header_title);
        printf("Table-driven cross assembler of the vandor Acorn Atom tool set.\n");
    }
    if (files.empty()) {
        printf("plex: No files specified.\n");
        for (const char* line : usage_lines) fputs(line, stdout);
        fatal(3, nullptr);
    }
    // The count field of a record is two hex digits (Motorola's counts the
    // address and checksum too): more bytes than it can hold would make
    // records no loader reads, so such a -o is refused before any output.
    const int most_per_record = opt.object_format == 2 ? 0xFC : 0xFF;
    if (opt.object_format != 3 && opt.bytes_per_record > most_per_record) {
        printf("plex: at most %X bytes per object record in this format: -o%X\n", most_per_record,
               static_cast<unsigned>(opt.bytes_per_record));
        fatal(3, nullptr);
    }
    std::string base = base_name(files[0].c_str());
    static const char* const extensions[5] = {"", ".obj", ".lst", ".exp", ".sym"};
    for (int i = 0; i < 5; i++) {
        std::string name = i < static_cast<int>(files.size()) ? files[static_cast<size_t>(i)] : base + extensions[i];
        // A name cut to fit would read or overwrite some other file.
        if (name.size() >= sizeof run.file_names[i]) {
            printf("plex: file name too long (max %d characters): %s\n", TEXT_SIZE - 1, name.c_str());
            fatal(3, nullptr);
        }
        snprintf(run.file_names[i], sizeof run.file_names[i], "%s", name.c_str());
    }
    if (opt.deps_file && !opt.deps_name[0]) {
        std::string name = base + ".d";
        if (name.size() >= sizeof opt.deps_name) {
            printf("plex: file name too long (max %d characters): %s\n", TEXT_SIZE - 1, name.c_str());
            fatal(3, nullptr);
        }
        snprintf(opt.deps_name, sizeof opt.deps_name, "%s", name.c_str());
    }

    // The source is opened once first, so that no output is made before it
    // is known to exist and to be none of them (a piped source is read here
    // and kept for both passes).
    LineReader* source = open_source(run.file_names[0]);
    if (!source) {
        report_open_failure(run.file_names[0]);
        printf("plex: source file open error on %s\n", run.file_names[0]);
        fatal(3, nullptr);
    }
    reader_close(source);
    std::vector<int> written = {OUT_OBJECT, OUT_LISTING};
    if (opt.deps_file) written.push_back(OUT_DEPS);
    if (!outputs_safe(written.data(), static_cast<int>(written.size()))) fatal(3, nullptr);
    for (int role : {OUT_EXPORT, OUT_SYMBOL})
        if (!outputs_safe(&role, 1)) fatal(3, nullptr);

    run.object = output_open(OUT_OBJECT, "wb");
    if (!run.object) {
        report_open_failure(run.file_names[1]);
        printf("plex: object file open error on %s\n", run.file_names[1]);
        fatal(3, nullptr);
    }
    run.listing = output_open(OUT_LISTING, "w");
    if (!run.listing) {
        report_open_failure(run.file_names[2]);
        printf("plex: list   file open error on %s\n", run.file_names[2]);
        fatal(3, nullptr);
    }
    // A larger buffer than the listing needs keeps big sources fast.  The
    // buffers are given: glibc ignores the size when it is to allocate one
    // itself, and writes 4 KB at a time.
    // Page-aligned: 16 pages to touch each, not 17.
    alignas(4096) static char listing_buffer[1 << 16];
    alignas(4096) static char object_buffer[1 << 16];
    if (setvbuf(run.listing, listing_buffer, _IOFBF, sizeof listing_buffer) != 0)
        fputs("plex: Cannot increase list file buffer", stdout);
    setvbuf(run.object, object_buffer, _IOFBF, sizeof object_buffer);

    assemble_pass(1);
    // Pass 1 has met every INCLUDE and SYM: none of the outputs may be one
    // of the files read.
    if (opt.symbol_file) written.push_back(OUT_SYMBOL);
    if (!outputs_safe(written.data(), static_cast<int>(written.size()))) fatal(3, nullptr);
    if (!opt.no_banner) printf("plex: pass 1 complete.\n");
    assemble_pass(2);
    write_results(0);
    if (!opt.no_banner) printf("plex: pass 2 complete.\n");
    char line[64];
    snprintf(line, sizeof line, "plex: Number of errors = %d\n", run.errors);
    if (!opt.no_banner) write_console(line);
    write_listing(line);
    close_output(run.object, run.file_names[1]);
    close_output(run.listing, run.file_names[2]);
    run.object = run.listing = nullptr;
    if (opt.deps_file) write_dependency_file();

    // Pass 2 may have read other files (an INCLUDE under a condition).
    if (exported_count > 0) written.push_back(OUT_EXPORT);
    int status = run.write_failed ? 3 : run.errors ? 1 : 0;
    if (!outputs_safe(written.data(), static_cast<int>(written.size()))) status = 3;
    status = outputs_commit(status);

    if (opt.statistics) {
        struct timespec t1;
        clock_gettime(CLOCK_MONOTONIC, &t1);
        double elapsed = static_cast<double>(t1.tv_sec - t0.tv_sec) + static_cast<double>(t1.tv_nsec - t0.tv_nsec) / 1e9;
        int secs = static_cast<int>(time(nullptr) - started);
        // Under a second the rate comes from the measured fraction, not a division by zero.
        long rate = secs > 0      ? static_cast<long>(run.line_number / secs)
                    : elapsed > 0 ? static_cast<long>(static_cast<double>(run.line_number) / elapsed)
                                  : run.line_number;
        printf("Elapsed time = %d secs  lines = %d   lines/sec = %ld\n", secs, run.line_number, rate);
    }
    fflush(stdout);
    return status;
}
