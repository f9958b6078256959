// plex expressions: a scanner for the Atom's number notation and a strictly
// left-to-right evaluator.  Binary operators have no precedence on purpose:
// sources written for this notation count on 1+2*3 being 9.
#include "assembler/plex.h"

#include <cstring>

namespace {

enum Tok {
    T_END, T_PLUS, T_MINUS, T_TIMES, T_DIV, T_LABEL, T_NUMBER, T_OPEN, T_CLOSE,
    T_LOC, T_REM, T_NOT, T_EQ, T_LT, T_GT, T_GE, T_LE, T_SHR, T_SHL, T_OR,
    T_XOR, T_AND, T_CHAR, T_BLANK, T_NE, T_UNKNOWN
};

// Scanner position, shared by all the functions below: after a nested call returns, the caller
// reads on from where it stopped. evaluate() must set it before any scan.
const char* cursor;
const char* text_start;
// Kind of the last token that was not a blank; it tells scan_raw() whether % is an operator or
// opens a binary number.
int last_kind;
// Set with T_NUMBER, T_LABEL, T_LOC and T_CHAR only, and overwritten by the next such token, so it
// must be used before scanning on.
int32_t tok_value;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The characters of a label name (letters, digits, `_`, `.`), looked up
// once for every character of every name in every expression.
constexpr struct NameChars {
    bool of[256];
    constexpr NameChars() : of()
    {
        for (int c = 0; c < 256; c++)
            of[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    }
} name_chars;
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The value of every hexadecimal digit, -1 for any other character.
constexpr struct HexDigits {
    int8_t of[256];
    constexpr HexDigits() : of()
    {
        for (int c = 0; c < 256; c++)
            of[c] = static_cast<int8_t>(c >= '0' && c <= '9'   ? c - '0'
                                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                               : -1);
    }
} hex_digits;
// The cast keeps characters above 127 from becoming a negative index where char is signed.
int hex_value(char c) { return hex_digits.of[static_cast<uint8_t>(c)]; }
bool is_value(int k) { return k == T_LABEL || k == T_NUMBER || k == T_LOC || k == T_CHAR; }
bool is_binary(int k)
{
    switch (k) {
    case T_PLUS: case T_MINUS: case T_TIMES: case T_DIV: case T_REM: case T_EQ: case T_LT:
    case T_GT: case T_GE: case T_LE: case T_SHR: case T_SHL: case T_OR: case T_XOR:
    case T_AND: case T_NE:
        return true;
    default:
        return false;
    }
}

void expr_error(const char* message, const char* detail)
{
    report_error(message, detail, nullptr, 1);
}

// Reads a number that starts with a decimal digit and may end in a base letter. All hexadecimal
// digits are taken first, because the base is known only at the end.
int scan_number()
{
    const char* start = cursor;
    const char* p = cursor;
    while (hex_value(*p) >= 0) p++;
    const char* digits_end = p;
    char last = p[-1];
    // B and D are digits as well as base letters. A final one counts as the base letter unless H
    // follows: 101B is 5 and 25D is 25, but 1BH is 27. Stepping p back lets the switch see the
    // letter.
    if (*p != 'H' && *p != 'h' && (last == 'B' || last == 'b' || last == 'D' || last == 'd'))
        digits_end = --p;
    uint32_t base = 10;
    switch (*p) {
    case 'B': case 'b': base = 2; p++; break;
    case 'D': case 'd': base = 10; p++; break;
    case 'H': case 'h': base = 16; p++; break;
    case 'O': case 'o': case 'Q': case 'q': base = 8; p++; break;
    default: break;
    }
    // Unsigned, so that a number too long for 32 bits wraps instead of overflowing a signed value.
    uint32_t v = 0;
    for (const char* q = start; q < digits_end; q++) v = v * base + static_cast<uint32_t>(hex_value(*q));
    cursor = p;
    tok_value = static_cast<int32_t>(v);
    return T_NUMBER;
}

// Reads one token, blanks included, and moves the cursor past it. At the end of the text the
// cursor stays put, so further calls give T_END again.
int scan_raw()
{
    char c = *cursor;
    if (c == 0) return T_END;
    if (c == ' ' || c == '\t') { cursor++; return T_BLANK; }
    if (c == '#') {
        cursor++;
        // A # without a hexadecimal digit after it is the address of the current statement.
        if (hex_value(*cursor) < 0) { tok_value = static_cast<int32_t>(run.stmt_lc); return T_LOC; }
        uint32_t v = 0;
        while (hex_value(*cursor) >= 0) v = v * 16 + static_cast<uint32_t>(hex_value(*cursor++));
        tok_value = static_cast<int32_t>(v);
        return T_NUMBER;
    }
    // $ introduces an octal number here: $17 is 15.
    if (c == '$') {
        cursor++;
        uint32_t v = 0;
        while (is_digit(*cursor)) v = v * 8 + static_cast<uint32_t>(*cursor++ - '0');
        tok_value = static_cast<int32_t>(v);
        return T_NUMBER;
    }
    if (c == '%') {
        cursor++;
        // After a value or a closing parenthesis % is the remainder operator, as in 7%4; elsewhere
        // it opens a binary number, so %101 is 5.
        if (is_value(last_kind) || last_kind == T_CLOSE) return T_REM;
        uint32_t v = 0;
        while (*cursor == '0' || *cursor == '1') v = v * 2 + static_cast<uint32_t>(*cursor++ - '0');
        tok_value = static_cast<int32_t>(v);
        return T_NUMBER;
    }
    if (c == '\'') {
        cursor++;
        // Taken as a signed byte, so characters from 0x80 up give negative values. The closing
        // quote is optional: 'A and 'A' both give 65.
        tok_value = static_cast<int8_t>(*cursor);
        if (*cursor) cursor++;
        if (*cursor == '\'') cursor++;
        return T_CHAR;
    }
    if (c == '*') {
        cursor++;
        const char* p = cursor;
        while (*p == ' ' || *p == '\t') p++;
        char n = *p;
        // Looks past blanks without moving the cursor. * multiplies only if a letter, digit, (, $
        // or @ follows; otherwise it is the current address, so *+2 is two past the statement.
        if (n == 0 || !(is_letter(n) || is_digit(n) || n == '(' || n == '$' || n == '@')) {
            tok_value = static_cast<int32_t>(run.stmt_lc);
            return T_LOC;
        }
        return T_TIMES;
    }
    // = and == are the same operator, and so are ! and != below.
    if (c == '=') { cursor++; if (*cursor == '=') cursor++; return T_EQ; }
    if (c == '!') { cursor++; if (*cursor == '=') cursor++; return T_NE; }
    if (c == '<') {
        cursor++;
        if (*cursor == '<') { cursor++; return T_SHL; }
        if (*cursor == '=') { cursor++; return T_LE; }
        return T_LT;
    }
    if (c == '>') {
        cursor++;
        if (*cursor == '=') { cursor++; return T_GE; }
        if (*cursor == '>') { cursor++; return T_SHR; }
        return T_GT;
    }
    if (is_digit(c)) return scan_number();
    if (is_letter(c) || c == '_') {
        char name[TEXT_SIZE];
        int n = 0;
        while (name_chars.of[static_cast<uint8_t>(*cursor)] && n < TEXT_SIZE - 1)
            name[n++] = *cursor++;
        name[n] = 0;
        int pos = label_lookup(name);
        if (pos >= 0) {
            tok_value = labels[pos].value;
        } else {
            expr_error("Label not found:", name);
            // Stands in for an unknown label. It is above 255, so the ZP and MZ modifiers keep the
            // long form for it.
            tok_value = 0x20000;
        }
        return T_LABEL;
    }
    // Steps over the character before it is known to be valid; otherwise an unknown one would be
    // read again forever.
    cursor++;
    switch (c) {
    case '(': return T_OPEN;
    case ')': return T_CLOSE;
    case '+': return T_PLUS;
    case '-': return T_MINUS;
    case '/': return T_DIV;
    case '&': return T_AND;
    case '^': return T_XOR;
    case '|': return T_OR;
    case '~': return T_NOT;
    default: break;
    }
    char detail[2] = {c, 0};
    expr_error("Unknown token:", detail);
    return T_UNKNOWN;
}

// Leaves blanks out of last_kind, so that in 7 %4 the % still follows a value.
int scan()
{
    int k = scan_raw();
    if (k != T_BLANK) last_kind = k;
    return k;
}

// Declared ahead because operand() and sequence() call each other for parentheses.
int32_t sequence();

// The value after an operator: unary minus and not may repeat.
int32_t operand()
{
    for (;;) {
        int k = scan();
        if (k == T_BLANK) continue;
        // A sign binds to the next value alone: 1+-2*3 is (1-2)*3 = -3. Negating as unsigned
        // avoids signed overflow for the lowest 32-bit value.
        if (k == T_MINUS) return static_cast<int32_t>(0u - static_cast<uint32_t>(operand()));
        if (k == T_NOT) return ~operand();
        if (is_value(k)) return tok_value;
        // The nested sequence() also consumes the closing parenthesis.
        if (k == T_OPEN) return sequence();
        if (is_binary(k)) {
            // The operator is already read, so its last character lies just before the cursor. It
            // is dropped and 0 takes the place of the value.
            char detail[2] = {cursor[-1], 0};
            expr_error("Binary operator where a value expected:", detail);
            return 0;
        }
        // Reached at the end of the text, at a closing parenthesis or after an unknown character.
        // The message shows the text from one character back, but never from before its start.
        const char* rest = cursor > text_start ? cursor - 1 : cursor;
        expr_error("Invalid token where value expected:", rest);
        return 0;
    }
}

// Computes one binary operation. Sums, differences and products go through unsigned values, so
// they wrap at 32 bits. Comparisons give 1 or 0.
int32_t apply(int op, int32_t a, int32_t b)
{
    uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
    case T_PLUS: return static_cast<int32_t>(ua + ub);
    case T_MINUS: return static_cast<int32_t>(ua - ub);
    case T_TIMES: return static_cast<int32_t>(ua * ub);
    case T_DIV:
    case T_REM:
        if (b == 0) {
            expr_error("Division by zero.", "");
            return 0;
        }
        // Dividing the lowest 32-bit value by -1 overflows in C++, so -1 is handled as a negation,
        // with remainder 0.
        if (b == -1) return op == T_DIV ? static_cast<int32_t>(0u - ua) : 0;
        return op == T_DIV ? a / b : a % b;
    case T_AND: return a & b;
    case T_OR: return a | b;
    case T_XOR: return a ^ b;
    case T_SHL: {
        // Only the low byte of the count is used, and 32 or more gives 0 because C++ leaves such a
        // shift undefined.
        unsigned n = ub & 0xFF;
        return n >= 32 ? 0 : static_cast<int32_t>(ua << n);
    }
    case T_SHR: {
        unsigned n = ub & 0xFF;
        // The right shift keeps the sign, so a large count leaves -1 for negative values and 0 for
        // the others.
        if (n >= 32) return a < 0 ? -1 : 0;
        return a >> n;
    }
    case T_EQ: return a == b;
    case T_NE: return a != b;
    case T_LT: return a < b;
    case T_GT: return a > b;
    case T_LE: return a <= b;
    case T_GE: return a >= b;
    default: return a;
    }
}

// Evaluates up to a closing parenthesis or the end of the text, whichever comes first. Each
// operator is applied at once to the running result, which starts at 0, so a leading -5 is worked
// out as 0-5.
int32_t sequence()
{
    int32_t acc = 0;
    for (;;) {
        int k = scan();
        switch (k) {
        case T_END:
        case T_CLOSE:
            return acc;
        case T_BLANK:
            break;
        case T_OPEN:
            acc = sequence();
            break;
        case T_NOT:
            acc = ~operand();
            break;
        case T_UNKNOWN:
            expr_error("Unknown token.   ", "");
            break;
        default:
            // A value replaces the running result. For an operator, k and acc are locals because
            // operand() scans on and may enter sequence() again.
            if (is_value(k)) acc = tok_value;
            else acc = apply(k, acc, operand());
            break;
        }
    }
}

} // namespace

int32_t evaluate(const char* text)
{
    // Strict checks run for instructions in pass 2 only, so that each message appears once; 9
    // covers the two checks below, bits 1 and 8.
    if (run.stmt_is_instruction && run.pass == 2 && (opt.strict & 9)) {
        size_t n = strlen(text);
        if ((opt.strict & 1) && n > 0 && text[0] == '(' && text[n - 1] == ')')
            report_error("Invalid operand.  No indirection for this instruction.", text, nullptr, 1);
        if ((opt.strict & 8) && n > 0 && strchr("%*/<>=&!", text[0]))
            report_error("Non-unary operator at beginning of expression.", text, nullptr, 1);
    }
    // Most operands are one hexadecimal number or one label: those are
    // taken straight, with the value and message the scanner would give.
    if (text[0] == '#' && hex_value(text[1]) >= 0) {
        const char* p = text + 1;
        uint32_t v = 0;
        while (hex_value(*p) >= 0) v = v * 16 + static_cast<uint32_t>(hex_value(*p++));
        // Only a text that is all digits ends here; #10+1 goes to the scanner, which starts again
        // from its first character.
        if (*p == 0) return static_cast<int32_t>(v);
    } else if (is_letter(text[0]) || text[0] == '_') {
        size_t n = 1;
        while (name_chars.of[static_cast<uint8_t>(text[n])]) n++;
        // The scanner's name buffer holds TEXT_SIZE - 1 characters, so longer names are left to it
        // and this shortcut cannot give another result.
        if (text[n] == 0 && n < TEXT_SIZE - 1) {
            int pos = label_lookup(text);
            if (pos >= 0) return labels[pos].value;
            expr_error("Label not found:", text);
            return 0x20000;
        }
    }
    // The scanner reads the caller's text in place, without a copy.
    cursor = text;
    text_start = text;
    // "none": no token read yet, which is not a value, so % starts a binary number
    last_kind = -1;
    // An empty text meets T_END at once and gives 0 with no message.
    return sequence();
}
