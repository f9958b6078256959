// plex statements: the result of splitting one statement off a source line,
// shared by the parser and the two pass steps.
#pragma once

#include "assembler/plex.h"

enum StmtKind { ST_COMMENT, ST_DIRECTIVE, ST_INSTRUCTION, ST_LABEL_ONLY };

enum Directive {
    D_BYTE, D_ORG, D_EQU, D_END, D_TEXT, D_EJECT, D_WORD, D_LIST, D_NOLIST, D_INCLUDE, D_PAGE,
    D_NOPAGE, D_TITLE, D_IFDEF, D_ENDIF, D_IFNDEF, D_ELSE, D_DEFINE, D_IF, D_EQU_ALIAS, D_ORG_STAR,
    D_ORG_DOLLAR, D_ADDINSTR, D_BLOCK, D_DS, D_DB, D_DW, D_DEFCONT, D_CODES, D_NOCODES, D_SET,
    D_EXPORT, D_LSFIRST, D_MSFIRST, D_NSEG, D_CSEG, D_BSEG, D_XSEG, D_DSEG, D_SYM, D_AVSYM, D_UNDEF,
    D_MODULE, D_COUNT
};

struct Statement {
    int kind;
    int directive;            // base directive number (aliases mapped)
    int error;                // 0, 1 directive, 2 instruction, 3 argument
    char label[TEXT_SIZE];
    char mnemonic[TEXT_SIZE];
    char operand[TEXT_SIZE];
    // An instruction's operand in upper case and its length, made as the
    // operand is taken (the matcher compares the upper-case text).
    char upper[TEXT_SIZE];
    int operand_length;
    // An instruction's mnemonic is taken in upper case, and with it the
    // table's key: its length and first eight bytes (the first lowest).
    uint64_t mnemonic_head;
    int mnemonic_length;
    char detail[TEXT_SIZE];   // detail shown with the statement error
    const char* source;       // the statement's text in the line, to the line's end
    int text_length;          // TEXT: length of the unquoted text
    int nargs;                // BYTE and WORD
    char* args[MAX_ARGS];
    int byte_count;
    Encoded code;
};

// Splits the statement starting at text (the line's text ends at
// text_end, its NUL); returns the characters consumed and sets
// *line_done when nothing of the line is left after it.
int parse_statement(const char* text, const char* text_end, Statement* st, int* line_done);
void pass1_step(Statement* st);
// The texts listed for the statement, assembled or skipped, and their lengths.
void pass2_step(Statement* st, const char* list_text, size_t list_length, const char* skip_text, size_t skip_length);
// Pass 2, with -v: warns of numbers written in another assembler's notation.
void notation_check(const Statement* st);
