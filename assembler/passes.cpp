// plex pass steps: conditional assembly, the action of every directive in
// pass 1 and pass 2, labels, the location counter and the record runs; and
// the reading of a source file, which calls itself for INCLUDE.
#include "assembler/statement.h"

#include <cstdlib>
#include <cstring>

namespace {

Statement stmt;
char include_name[TEXT_SIZE];

// For each line of the main source that no macro changed in pass 1, the
// number of macros defined then, plus one (0 for the others).  Pass 2
// expands with every macro of the run: a line that had them all in pass
// 1 (none was defined after its expansion) and that none changed meets
// the same names again and is taken as it is.
uint16_t* unchanged_with;
size_t unchanged_room;
static_assert(MAX_MACROS < 65535);

void note_unchanged(int line_number, bool unchanged)
{
    size_t at = static_cast<size_t>(line_number);
    if (at >= unchanged_room) {
        size_t room = at < 4096 ? 8192 : 2 * at;
        uint16_t* more = static_cast<uint16_t*>(realloc(unchanged_with, room * sizeof *more));
        if (!more) return;    // pass 2 then expands those lines, as before
        memset(more + unchanged_room, 0, (room - unchanged_room) * sizeof *more);
        unchanged_with = more;
        unchanged_room = room;
    }
    unchanged_with[at] = static_cast<uint16_t>(unchanged ? macro_count + 1 : 0);
}

bool known_unchanged(int line_number)
{
    size_t at = static_cast<size_t>(line_number);
    return at < unchanged_room && unchanged_with[at] == macro_count + 1;
}

int32_t block_value;
// Cleared at the start of each step and set by BLOCK, so that the counter moves by block_value
// only after the label and the listing have used the old value.
bool has_block;

// Removes blanks inside the text as well as at its ends. dst needs as much room as src.
void strip_blanks(const char* src, char* dst)
{
    while (*src) {
        if (*src != ' ' && *src != '\t') *dst++ = *src;
        src++;
    }
    *dst = 0;
}

// Returns true when the statement was a conditional directive.
bool conditional(Statement* st)
{
    // Both steps call this even while skipping, since otherwise no ELSE or ENDIF could turn
    // assembly back on. The state is a single flag without a stack: IF sets it, ELSE flips it,
    // ENDIF clears it.
    if (st->kind != ST_DIRECTIVE || st->error) return false;
    switch (st->directive) {
    case D_IFDEF: {
        char name[TEXT_SIZE];
        strip_blanks(st->operand, name);
        run.skipping = !macro_is_defined(name);
        return true;
    }
    case D_IFNDEF: {
        char name[TEXT_SIZE];
        strip_blanks(st->operand, name);
        run.skipping = macro_is_defined(name);
        return true;
    }
    case D_IF:
        // Set first, so nothing inside the expression is reported.
        run.skipping = 1;
        if (evaluate(st->operand) != 0) run.skipping = 0;
        return true;
    case D_ELSE:
        run.skipping = !run.skipping;
        return true;
    case D_ENDIF:
        run.skipping = 0;
        return true;
    default:
        return false;
    }
}

uint32_t size_in_units(int bytes)
{
    uint32_t unit = static_cast<uint32_t>(tab.unit);
    if (unit == 1) return static_cast<uint32_t>(bytes);   // no division for byte-addressed tables
    return (static_cast<uint32_t>(bytes) + unit - 1) / unit;
}

void set_module(Statement* st)
{
    char name[TEXT_SIZE];
    snprintf(name, sizeof name, "%s", st->operand);
    // Works on a copy, so the statement keeps its quotes. The module name becomes the prefix of
    // labels that start with an underscore.
    unquote(name);
    snprintf(run.module, sizeof run.module, "%s", name);
}

void encode_statement(Statement* st)
{
    run.stmt_is_instruction = 1;
    encode(st->mnemonic, st->mnemonic_head, static_cast<size_t>(st->mnemonic_length), st->operand, st->upper,
           static_cast<size_t>(st->operand_length), &st->code);
    run.stmt_is_instruction = 0;
    st->error = st->code.error;
    if (st->error == 2) snprintf(st->detail, sizeof st->detail, "%s", st->mnemonic);
    else if (st->error == 3) snprintf(st->detail, sizeof st->detail, "%s", st->operand);
    else st->byte_count = st->code.opcode_bytes + st->code.arg_bytes;
}

void pass1_label(Statement* st)
{
    if (!st->label[0]) return;
    // label_define does not test the table's limit itself, so this check must come before any call
    // to it.
    if (label_count >= MAX_LABELS) {
        char detail[32];
        snprintf(detail, sizeof detail, "MaxLab=%d", MAX_LABELS);
        report_error("label table overflow              ", detail, run.current_file, 0);
        return;
    }
    if (st->kind == ST_DIRECTIVE && st->directive == D_EQU) {
        label_define(st->label, evaluate(st->operand));
    } else if (st->kind == ST_DIRECTIVE && st->directive == D_SET) {
        int pos = label_lookup(st->label);
        if (pos < 0) {
            char message[TEXT_SIZE + 40];
            snprintf(message, sizeof message, "label must pre-exist for SET.  %s", st->label);
            report_error(message, "", run.current_file, 0);
        } else {
            labels[pos].value = evaluate(st->operand);
        }
    } else {
        // By now an ORG on the same line has moved the counter, but the statement's own size has
        // not been added.
        label_define(st->label, static_cast<int32_t>(run.lc));
    }
}

void trace_statement(Statement* st)
{
    if (!opt.trace) return;
    unsigned long code = st->kind == ST_INSTRUCTION ? st->code.opcode
                         : st->kind == ST_DIRECTIVE  ? static_cast<unsigned long>(st->directive)
                                                     : 0;
    unsigned long value = st->kind == ST_INSTRUCTION ? static_cast<uint32_t>(st->code.value) : 0;
    // The statement's text runs to the line's end and brings its own line feed.
    size_t n = strlen(st->source);
    fprintf(stderr, "%02lx %04lx %s%s", code, value, st->source, n && st->source[n - 1] == '\n' ? "" : "\n");
    fflush(stderr);
}

} // namespace

void pass1_step(Statement* st)
{
    // Keeps the counter as it stood at the start of the statement, before an ORG can change it.
    run.stmt_lc = run.lc;
    has_block = false;
    // A statement that failed to parse defines no label and moves nothing; its message comes from
    // pass 2.
    if (st->error) return;
    // A label on a conditional line that leaves assembly on is defined
    // like any other; pass 2 checks it.
    conditional(st);
    if (run.skipping) return;
    if (st->kind == ST_INSTRUCTION) {
        encode_statement(st);
        if (st->error) return;
    }
    if (st->kind == ST_DIRECTIVE) {
        switch (st->directive) {
        case D_ORG: {
            uint32_t v = static_cast<uint32_t>(evaluate(st->operand));
            run.lc = v;
            // Compared as unsigned, so the smallest ORG value of the source remains.
            if (run.lowest_origin > v) run.lowest_origin = v;
            break;
        }
        case D_TITLE: snprintf(lst.title, sizeof lst.title, "%s", st->operand); break;
        // Macro definitions, their continuations and added instruction rows are acted on in this
        // pass alone; pass2_step has no case for them.
        case D_DEFINE: macro_define(st->operand); break;
        case D_DEFCONT: macro_continue(st->operand); break;
        case D_ADDINSTR: add_row(st->operand); break;
        case D_BLOCK:
            block_value = evaluate(st->operand);
            has_block = true;
            break;
        // These values are ORed into the flags of each label defined from here on, so they have to
        // stay within the mask 0x0E.
        case D_NSEG: lst.segment = 0; break;
        case D_CSEG: lst.segment = 2; break;
        case D_BSEG: lst.segment = 4; break;
        case D_XSEG: lst.segment = 6; break;
        case D_DSEG: lst.segment = 8; break;
        case D_SYM:
        case D_AVSYM:
            opt.symbol_file = 1;
            if (st->directive == D_AVSYM) opt.avsym_form = 1;
            if (st->operand[0]) {
                // As DOS would, the blanks kept before a comment are no part of the name.
                snprintf(run.file_names[4], sizeof run.file_names[4], "%s", st->operand);
                run.file_names[4][dos_name_length(run.file_names[4])] = 0;
            }
            break;
        case D_MODULE: set_module(st); break;
        default: break;
        }
    }
    // Stands between the directive's action and the counter's move, so a label on a BLOCK line
    // marks the start of the block.
    pass1_label(st);
    // The block size counts units, not bytes, and is read as a signed 16-bit number: 4 moves the
    // counter on by four, FFFF moves it back by one.
    if (has_block) run.lc += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(block_value)));
    else run.lc += size_in_units(st->byte_count);
    if (st->kind == ST_DIRECTIVE && st->directive == D_INCLUDE) {
        // The statement is shared with the included file's own statements,
        // so the name is copied out of it first.
        char included[TEXT_SIZE];
        snprintf(included, sizeof included, "%s", st->operand);
        read_source_file(included);
        if (opt.trace) {
            fprintf(stderr, "Return from pass1 (include) %s\n", included);
            fflush(stderr);
        }
    }
}

void pass2_step(Statement* st, const char* list_text, size_t list_length, const char* skip_text, size_t skip_length)
{
    uint32_t l0 = run.lc;
    run.stmt_lc = run.lc;
    has_block = false;
    conditional(st);
    if (run.skipping) {
        list_statement(run.line_number, run.lc, 0, skip_text, skip_length, '~');
        return;
    }
    if (st->kind == ST_INSTRUCTION) encode_statement(st);
    if (st->byte_count > 0) run.code_emitted = 1;
    trace_statement(st);

    uint32_t base = run.lc * static_cast<uint32_t>(tab.unit);
    if (st->kind == ST_INSTRUCTION && !st->error) emit(&st->code);
    if (st->kind == ST_DIRECTIVE && !st->error) {
        switch (st->directive) {
        case D_BYTE:
            for (int i = 0; i < st->nargs; i++)
                run.image[(base + static_cast<uint32_t>(i)) & 0xFFFF] = static_cast<uint8_t>(evaluate(st->args[i]));
            break;
        case D_WORD:
            for (int i = 0; i < st->nargs; i++) {
                uint32_t v = static_cast<uint32_t>(evaluate(st->args[i]));
                uint32_t at = base + 2 * static_cast<uint32_t>(i);
                run.image[at & 0xFFFF] = static_cast<uint8_t>(lst.word_msfirst ? v >> 8 : v);
                run.image[(at + 1) & 0xFFFF] = static_cast<uint8_t>(lst.word_msfirst ? v : v >> 8);
            }
            break;
        case D_TEXT:
            for (int i = 0; i < st->text_length; i++)
                run.image[(base + static_cast<uint32_t>(i)) & 0xFFFF] = static_cast<uint8_t>(st->operand[i]);
            break;
        case D_ORG: run.lc = static_cast<uint32_t>(evaluate(st->operand)); break;
        case D_EQU:
        case D_SET:
            if (st->label[0]) {
                int pos = label_lookup(st->label);
                if (pos < 0) report_error("Label must pre-exist for SET:", st->label, run.current_file, 0);
                else labels[pos].value = evaluate(st->operand);
            }
            break;
        case D_EXPORT: {
            int pos = label_lookup(st->operand);
            if (pos < 0) {
                report_error("No such label:", st->operand, run.current_file, 0);
            } else {
                if (!(labels[pos].flags & LABEL_EXPORTED)) exported_count++;
                labels[pos].flags |= LABEL_EXPORTED;
            }
            break;
        }
        case D_END: run.end_seen = 1; break;
        case D_EJECT: new_page(); break;
        case D_LIST: opt.listing_on = 1; break;
        case D_NOLIST: opt.listing_on = 0; break;
        case D_PAGE: opt.paging = 1; break;
        case D_NOPAGE: opt.paging = 0; break;
        case D_CODES: lst.codes = 1; break;
        case D_NOCODES: lst.codes = 0; break;
        case D_LSFIRST: lst.word_msfirst = 0; break;
        case D_MSFIRST: lst.word_msfirst = 1; break;
        case D_TITLE: snprintf(lst.title, sizeof lst.title, "%s", st->operand); break;
        case D_MODULE: set_module(st); break;
        case D_BLOCK:
            block_value = evaluate(st->operand);
            has_block = true;
            break;
        default: break;
        }
    }

    list_statement(run.line_number, run.lc, st->byte_count, list_text, list_length, ' ');
    notation_check(st);

    bool assigns = st->kind == ST_DIRECTIVE && !st->error && (st->directive == D_EQU || st->directive == D_SET);
    if (st->label[0] && !assigns) {
        // Compared with the counter after the statement's own action, so that
        // a label on an ORG line (defined with the new origin) checks clean.
        if (static_cast<uint32_t>(evaluate(st->label)) != run.lc)
            report_error("label value misalligned.          ", st->label, run.current_file, 0);
    }
    if (st->error) {
        static const char* const messages[4] = {"", "unrecognized directive.           ",
                                                "unrecognized instruction.         ",
                                                "unrecognized argument.            "};
        report_error(messages[st->error], st->detail, run.current_file, 0);
    }

    int size = st->error ? 0 : st->byte_count;
    if (has_block) run.lc += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(block_value)));
    else run.lc += size_in_units(size);
    if (run.highest < run.lc) run.highest = run.lc;

    if (!opt.contiguous) {
        uint32_t s = size_in_units(size);
        bool is_end = st->kind == ST_DIRECTIVE && !st->error && st->directive == D_END;
        if (run.lc - s != l0 || is_end) {
            uint32_t unit = static_cast<uint32_t>(tab.unit);
            object_write_range(run.run_start * unit, l0 * unit);
            run.run_start = run.lc;
        }
    }
    if (st->kind == ST_DIRECTIVE && !st->error && st->directive == D_INCLUDE) {
        snprintf(include_name, sizeof include_name, "%s", st->operand);
        read_source_file(include_name);
    }
}

void assemble_line(char* line, size_t length)
{
    // What the listing shows for the statements after a line's first, with
    // the room the listing reads past a text.
    static const char newline[1 + LISTING_SLACK] = "\n";
    char expanded[TEXT_SIZE];
    const char* text = line;
    if (macro_count > 0) {
        bool main_source = run.depth == 1;
        if (!(run.pass == 2 && main_source && known_unchanged(run.line_number))) text = macro_expand(line, expanded);
        if (run.pass == 1 && main_source) note_unchanged(run.line_number, text == line);
    }
    size_t text_length = text == line ? length : strlen(text);
    const char* list_first = opt.show_expanded ? text : line;
    size_t list_first_length = opt.show_expanded ? text_length : length;
    int done = 0;
    bool first = true;
    const char* p = text;
    while (!done) {
        int consumed = parse_statement(p, text + text_length, &stmt, &done);
        if (run.pass == 1) pass1_step(&stmt);
        else if (first) pass2_step(&stmt, list_first, list_first_length, line, length);
        else pass2_step(&stmt, newline, 1, newline, 1);
        first = false;
        p += consumed;
        if (*p == 0) done = 1;
    }
}

// The line is assembled up to the NUL, as C strings end there; what
// follows is lost, so that is said, also inside a skipped block.
static void nul_in_line()
{
    if (run.pass != 2) return;
    int skipping = run.skipping;
    run.skipping = 0;
    report_error("NUL byte in line, text after it ignored.", "", run.current_file, 1);
    run.skipping = skipping;
}

void read_source_file(const char* name)
{
    if (opt.trace && run.pass == 1) {
        fprintf(stderr, "pass1: open %s\n ", name);
        fflush(stderr);
    }
    LineReader* r = open_source(name);
    if (!r) {
        report_open_failure(name);
        printf("plex: source file open error on %s\n", name);
        fatal(3, nullptr);
    }
    // The name found (beside the including file, when found there), so
    // that error lines and the INCLUDEs inside it go by where it is.
    char file_name[TEXT_SIZE];
    snprintf(file_name, sizeof file_name, "%s", opened_name);
    const char* outer_file = run.current_file;
    run.current_file = file_name;
    run.depth++;
    int counter = 0;
    run.line_number = 0;
    run.skipping = 0;
    if (run.pass == 1 && run.depth == 1 && unchanged_with) memset(unchanged_with, 0, unchanged_room * sizeof *unchanged_with);
    char line[MAX_LINE + 2 + LISTING_SLACK];
    int length;
    while ((length = reader_next(r, line)) > 0) {
        run.line_number = ++counter;
        // Up to the NUL: what follows one is lost (see nul_in_line).
        size_t n = static_cast<size_t>(length);
        if (!reader_line_plain(r)) {
            n = strlen(line);
            if (n < static_cast<size_t>(length)) nul_in_line();
        }
        assemble_line(line, n);
        run.current_file = file_name;
    }
    reader_close(r);
    run.depth--;
    run.current_file = outer_file;
}
