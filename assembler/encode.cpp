// plex instruction matching and encoding: the first enabled row whose
// mnemonic and operand pattern fit, the row's modifier operation on opcode
// and argument, and the bytes written into the image in pass 2.
#include "assembler/plex.h"

#include <cstring>

namespace {

// Packs two characters into 16 bits, so that a modifier can be a case label: 'Z','P' gives 0x5A50.
constexpr uint16_t code(char a, char b) { return static_cast<uint16_t>((a << 8) | b); }

// Argument values are evaluated at most once per statement, so an error in
// an argument text is reported once however many operations read it.
Encoded* cur;
// A value counts only while its arg_done flag is set; encode() clears the flags and points cur at
// the new statement before anything calls arg().
int32_t arg_values[MAX_WILD_ARGS];
bool arg_done[MAX_WILD_ARGS];

// Evaluates argument i on first use and keeps the result. An index past the row's arguments gives
// 0 with no evaluation and no message, except index 0.
int32_t arg(int i)
{
    if (i >= MAX_WILD_ARGS) return 0;
    if (!arg_done[i]) {
        // The first text is read even when the row has no wildcard: it is
        // empty then, or whatever a row tried before this one took.
        arg_values[i] = i < cur->nargs || i == 0 ? evaluate(cur->args[i]) : 0;
        arg_done[i] = true;
    }
    return arg_values[i];
}

const char* arg_text(int i) { return i < cur->nargs || i == 0 ? cur->args[i] : ""; }

// Distance from the end of an n-byte instruction at l to the target, wrapped to 16 bits: from
// 0xFFF0 with n = 2 to 0x0005 it is +19, not a large negative number.
int16_t diff16(int32_t target, uint32_t l, int n)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(target) - l - static_cast<uint32_t>(n)));
}

void range_error(const char* message)
{
    report_error(message, "", nullptr, 1);
}

// Moves argument i to bit s and keeps the bits in mask m. A bit outside the mask is reported, yet
// the masked rest is still used: 9 with s = 8 and m = 0x0700 gives 0x0100 and an error.
uint32_t field(int i, unsigned s, unsigned m)
{
    uint32_t x = s >= 16 ? 0 : ((static_cast<uint32_t>(arg(i)) & 0xFFFF) << s) & 0xFFFF;
    if ((x & m) != x) report_error("Range of argument exceeded.", arg_text(i), nullptr, 1);
    return x & m;
}

// Exchanges the two low bytes and drops the rest, 0x1234 to 0x3412. emit() writes arguments low
// byte first, so a swapped value lands high byte first.
uint32_t swap16(int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    return ((u & 0xFF) << 8) | ((u >> 8) & 0xFF);
}

// Sign-extends from bit 15, so 0xFF10 becomes -240 and emit() sees a small negative value, not a
// large positive one.
int32_t widen16(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// Walks pattern and operand side by side. Literal characters are compared with upper, while
// wildcard text is copied from operand and so keeps its case; both strings must line up index for
// index. A failed match may leave text in e->args, but nargs is set only on success.
bool match(const InstrRule* r, const char* upper, const char* operand, size_t olen, Encoded* e)
{
    const char* pat = r->pattern;
    size_t plen = r->pattern_length;
    size_t pi = 0, oi = 0;
    int nargs = 0;
    char wild = tab.wildcard;
    for (;;) {
        if (pat[pi] == wild) {
            // Wildcards beyond MAX_WILD_ARGS still consume operand text, but there is no slot to
            // store it in.
            char* out = nargs < MAX_WILD_ARGS ? e->args[nargs] : nullptr;
            size_t take = 0;
            char next = pat[pi + 1];
            // The argument stops at whichever of the three delimiters comes first, even if it is
            // not the one the pattern wants; the literal comparison below then rejects the row.
            if (next == ',' || next == '[' || next == ']') {
                while (oi + take < olen && operand[oi + take] != ',' && operand[oi + take] != '[' &&
                       operand[oi + take] != ']')
                    take++;
            } else if (next == ')' && pat[pi + 2] == ',') {
                // Only a ')' directly before a comma ends the argument, so inner parentheses
                // survive: (*),Y with * as wildcard takes A+(1) from (A+(1)),Y.
                while (oi + take < olen && !(operand[oi + take] == ')' && operand[oi + take + 1] == ','))
                    take++;
            } else {
                // Takes all but as many characters as the pattern still has after the wildcard:
                // (*) on (12) has 3 characters left, keeps 1 for the ')' and takes 2. A short
                // operand gives a negative count, which becomes an empty argument.
                long n = static_cast<long>(olen - oi) - static_cast<long>(plen - pi) + 1;
                take = n > 0 ? static_cast<size_t>(n) : 0;
            }
            if (out) {
                // Short texts as one 16-byte move inline, not a call: the
                // operand and the argument both lie in TEXT_SIZE arrays and
                // hold at most MAX_LINE characters.
                if (take < 16) memcpy(out, operand + oi, 16);
                else memcpy(out, operand + oi, take);
                // The 16-byte move can bring along characters past the argument; this terminator
                // cuts them off.
                out[take] = 0;
            }
            oi += take;
            nargs++;
            pi++;
        }
        // A fit needs both strings to end at the same point; text left over on either side fails
        // below.
        if (pat[pi] == 0 && upper[oi] == 0) {
            e->nargs = nargs < MAX_WILD_ARGS ? nargs : MAX_WILD_ARGS;
            return true;
        }
        if (upper[oi] != pat[pi] || pat[pi] == 0) return false;
        pi++;
        oi++;
    }
}

// Applies the row's modifier. On entry e->value holds argument 0 if the row has argument bytes,
// else 0; v is a reference to it, so each assignment changes the result. encode() applies the
// general shift and OR mask afterwards.
void modify(Encoded* e, const InstrRule* r)
{
    uint32_t l = run.stmt_lc;
    // Instruction length as the row gives it, the base for relative distances; it is taken before
    // ZP or MZ can shorten the argument.
    int n = e->opcode_bytes + e->arg_bytes;
    int32_t& v = e->value;
    int nargs = e->nargs;
    switch (e->modifier) {
    case code('J', 'M'):
        if ((opt.strict & 16) && (((l + 2) & 0xF800) != (static_cast<uint32_t>(v) & 0xF800)))
            range_error("Branch off of current 2K page.");
        // Target bits 8 to 10 go into opcode bits 5 to 7 and the low byte stays as argument: 0x345
        // adds 0x60 to the opcode and leaves 0x45.
        e->opcode |= ((static_cast<uint32_t>(v) >> 8) & 7) << 5;
        v &= 0xFF;
        break;
    case code('J', 'T'):
        if (((static_cast<uint32_t>(v) >> 8) & 0xFF) != ((l >> 8) & 0xFF)) range_error("Branch off of current page.");
        v &= 0xFF;
        break;
    case code('Z', 'P'):
        // The unsigned comparison keeps negative values in the long form. Clearing bit 3 gives the
        // short opcode, 0xAD to 0xA5; 0x9C and 0x9E do not follow that pattern and are mapped by
        // hand.
        if (static_cast<uint32_t>(v) < 256) {
            uint32_t lo = e->opcode & 0xFFFF;
            e->opcode = lo == 0x9C ? 0x64 : lo == 0x9E ? 0x74 : (e->opcode & 0xF7);
            e->arg_bytes = 1;
        }
        break;
    case code('M', 'Z'):
        if (static_cast<uint32_t>(v) < 256) {
            // The short opcode depends on the high digit: 0xC5 becomes 0xB5, 0xD5 becomes 0xE5,
            // and other opcodes lose bit 5. A value of 256 or more keeps its size and is swapped
            // to go out high byte first.
            uint32_t hi4 = (e->opcode >> 4) & 0xF;
            if (hi4 == 0xC) e->opcode = 0xB0 + (e->opcode & 0xF);
            else if (hi4 == 0xD) e->opcode = 0xE0 + (e->opcode & 0xF);
            else e->opcode &= 0xFFDF;
            e->arg_bytes = 1;
        } else {
            v = static_cast<int32_t>(swap16(v));
        }
        break;
    case code('S', 'W'):
        v = static_cast<int32_t>(swap16(v));
        break;
    // One signed byte, counted from the next instruction: a two-byte branch at 0x1000 to 0x0FF0 is
    // -18, stored as 0xEE. Out of range, 0 is stored after the message.
    case code('R', '1'): {
        int16_t d = diff16(v, l, n);
        if (d < -128 || d > 127) {
            range_error("Range of relative branch exceeded.");
            v = 0;
        } else {
            v = d & 0xFF;
        }
        break;
    }
    // A 16-bit distance needs no range check, since diff16() wraps it to fit.
    case code('R', '2'):
        v = diff16(v, l, n);
        break;
    // The first argument's low byte comes first in memory, then the distance to the second
    // argument.
    case code('C', 'R'): {
        int16_t d = diff16(arg(1), l, n);
        if (d < -128 || d > 127) {
            range_error("Range of relative branch exceeded.");
            v = 0;
        } else {
            v = widen16((static_cast<uint32_t>(v) & 0xFF) | ((static_cast<uint32_t>(d) & 0xFF) << 8));
        }
        break;
    }
    // Three bytes in memory order: first argument, second argument, distance to the third.
    case code('3', 'R'): {
        int16_t d = diff16(arg(2), l, n);
        if (d < -128 || d > 127) {
            range_error("range of relative branch exceeded.");
            v = 0;
        } else {
            v = static_cast<int32_t>((static_cast<uint32_t>(v) & 0xFF) | ((static_cast<uint32_t>(arg(1)) & 0xFF) << 8) |
                                     ((static_cast<uint32_t>(d) & 0xFF) << 16));
        }
        break;
    }
    case code('3', 'A'): {
        uint32_t a1 = static_cast<uint32_t>(arg(1)) & 0xFF;
        v = static_cast<int32_t>((static_cast<uint32_t>(v) & 0xFF) | (a1 << 8) | ((static_cast<uint32_t>(arg(2)) & 0xFF) << 16));
        break;
    }
    case code('C', 'O'):
        v = widen16((static_cast<uint32_t>(v) & 0xFF) | ((static_cast<uint32_t>(arg(1)) & 0xFF) << 8));
        break;
    case code('C', 'S'):
        // With two argument bytes the second argument is stored first. Otherwise the first goes
        // high byte first and the second follows: 0x1234 and 0x56 are stored as 12 34 56.
        if (e->arg_bytes == 2)
            v = static_cast<int32_t>(((static_cast<uint32_t>(v) & 0xFF) << 8) | (static_cast<uint32_t>(arg(1)) & 0xFF));
        else
            v = static_cast<int32_t>(swap16(v) | ((static_cast<uint32_t>(arg(1)) & 0xFF) << 16));
        break;
    case code('C', 'N'):
        // CN and C5 pack two four-bit values in opposite order: 3 and 5 give 0x53 here and 0x35 in
        // C5.
        v = (v & 0x0F) | ((arg(1) & 0x0F) << 4);
        break;
    case code('C', '5'):
        v = ((v & 0x0F) << 4) | (arg(1) & 0x0F);
        break;
    case code('M', 'B'):
        if (nargs == 2) {
            // The first argument, cut to three bits, goes into opcode bits 1 to 3; the others form
            // the argument bytes.
            e->opcode |= (static_cast<uint32_t>(arg(0)) & 7) << 1;
            v = arg(1) & 0xFF;
        } else if (nargs == 3) {
            e->opcode |= (static_cast<uint32_t>(arg(0)) & 7) << 1;
            // The distance is counted from three bytes after the statement, whatever byte counts
            // the row holds.
            int16_t d = diff16(arg(2), l, 3);
            if (d < -128 || d > 127) {
                range_error("Range of relative branch exceeded.");
                v = 0;
            } else {
                v = static_cast<int32_t>((static_cast<uint32_t>(arg(1)) & 0xFF) | ((static_cast<uint32_t>(d) & 0xFF) << 8));
            }
        }
        break;
    case code('Z', 'B'):
        // The three-bit number lands at bits 11 to 13, so 2 becomes 0x1000: in the opcode when it
        // stands alone, in the argument value when a second argument follows.
        if (nargs == 1) {
            e->opcode |= (static_cast<uint32_t>(arg(0)) & 7) << 11;
            v = 0;
        } else {
            uint32_t a0 = (static_cast<uint32_t>(arg(0)) & 7) << 11;
            v = widen16(a0 | static_cast<uint32_t>(arg(1)));
        }
        break;
    case code('S', 'U'):
        e->opcode -= static_cast<uint32_t>(arg(0));
        // The unsigned comparison reports negative arguments as well as those above 23.
        if (static_cast<uint32_t>(arg(0)) > 23) report_error("Range of argument exceeded.", arg_text(0), nullptr, 1);
        break;
    case code('T', '1'): {
        // Fields one after the other, so their errors come in argument order.
        uint32_t a = field(0, r->shift, r->or_mask);
        e->opcode |= a | (nargs > 1 ? field(1, 0, 1) : 0);
        break;
    }
    case code('T', '2'):
        // With two arguments the first is the 16-bit value and the second the low opcode digit; a
        // single argument is the opcode digit itself.
        if (nargs > 1) {
            v = static_cast<int32_t>(swap16(arg(0)));
            e->opcode |= field(1, 0, 15);
        } else {
            e->opcode |= field(0, 0, 15);
        }
        break;
    case code('T', '3'):
        v = static_cast<int32_t>(swap16(arg(1)));
        e->opcode |= field(0, 0, 15);
        break;
    case code('T', '4'): {
        uint32_t a = field(0, 0, 15);
        // Two four-bit fields, at bits 0 and 6: arguments 3 and 2 add 0x83.
        e->opcode |= a | (field(1, 0, 15) << 6);
        break;
    }
    case code('T', 'A'): {
        // This argument is cut to three bits without a message, unlike those that go through
        // field().
        uint32_t a = (static_cast<uint32_t>(arg(0)) & 7) << 8;
        e->opcode |= a | (nargs > 1 ? field(1, r->shift, r->or_mask) : 0);
        break;
    }
    case code('T', 'D'): {
        uint32_t a = field(0, 0, 0x7F);
        e->opcode |= a | (nargs > 1 ? field(1, r->shift, r->or_mask) : 0);
        break;
    }
    default:
        break;
    }
}


} // namespace

// Finds the row for a statement and fills e. The first enabled row that fits wins, so the order of
// the next_same chain decides between patterns that overlap. Unless e->error ends as 0, opcode,
// value and both byte counts stay 0.
void encode(const char* mnemonic, uint64_t head, size_t mlen, const char* operand, const char* upper, size_t olen,
            Encoded* e)
{
    size_t full_length = olen;

    // 2 stands while no enabled row has the mnemonic; it turns to 3 once one does but no operand
    // pattern has fitted yet, and to 0 on a match.
    e->error = 2;
    e->nargs = 0;
    e->opcode = 0;
    e->opcode_bytes = e->arg_bytes = 0;
    e->value = 0;
    // arg(0) may read this slot for a row without wildcards, so text from an earlier statement
    // must not remain.
    e->args[0][0] = 0;
    const InstrRule* found = nullptr;
    for (int row = table_find_row(mnemonic, head, mlen); row >= 0; row = rules[row].next_same) {
        const InstrRule* r = &rules[row];
        if (!(r->class_bits & opt.class_mask)) continue;
        e->error = 3;
        // A pattern that starts with another character than the operand
        // fails there, before it takes any argument text.
        char first = r->pattern[0];
        if (first != tab.wildcard && first != upper[0]) continue;
        if (match(r, upper, operand, full_length, e)) {
            found = r;
            break;
        }
    }
    if (!found) return;
    e->error = 0;
    e->opcode = found->opcode;
    e->opcode_bytes = found->opcode_bytes;
    e->arg_bytes = found->arg_bytes;
    e->modifier = found->modifier;
    e->shift = found->shift;
    e->or_mask = found->or_mask;

    // Pass 1 wants the statement's size alone: only ZP and MZ make it
    // depend on the value, and nothing else the value leads to (bytes,
    // range messages, which are pass 2's) shows in pass 1.
    if (run.pass == 1 && e->modifier != code('Z', 'P') && e->modifier != code('M', 'Z')) return;
    // Must come before the first arg() call, which reads the texts through cur and would otherwise
    // return the last statement's values.
    cur = e;
    for (bool& d : arg_done) d = false;
    if (e->arg_bytes > 0) e->value = arg(0);
    if (e->modifier != code('N', 'O')) modify(e, found);
    // Shift first, then OR: 5 with shift 1 and mask 0x80 gives 0x8A. A shift of 32 or more is
    // undefined in C++, hence the explicit 0.
    if (e->arg_bytes > 0 && (e->shift || e->or_mask)) {
        uint32_t v = static_cast<uint32_t>(e->value);
        v = e->shift >= 32 ? 0 : v << e->shift;
        e->value = static_cast<int32_t>(v | e->or_mask);
    }
}

// Writes an encoded statement into the image. tab.msfirst orders the opcode bytes only; argument
// bytes go out low byte first, so modify() must already have swapped those that need it. Addresses
// wrap at 64K.
void emit(const Encoded* e)
{
    // The location counter counts units of tab.unit bytes, while the image is indexed by byte.
    uint32_t b = run.stmt_lc * static_cast<uint32_t>(tab.unit);
    for (int i = 0; i < e->opcode_bytes; i++) {
        uint8_t byte = i < 4 ? static_cast<uint8_t>(e->opcode >> (8 * i)) : 0;
        uint32_t at = tab.msfirst ? b + static_cast<uint32_t>(e->opcode_bytes - 1 - i) : b + static_cast<uint32_t>(i);
        run.image[at & 0xFFFF] = byte;
    }
    // Widened with its sign, so argument bytes past the fourth repeat the sign instead of shifting
    // a 32-bit value too far.
    int64_t v = e->value;
    for (int i = 0; i < e->arg_bytes; i++) {
        uint8_t byte = i < 8 ? static_cast<uint8_t>(v >> (8 * i)) : static_cast<uint8_t>(v < 0 ? 0xFF : 0);
        run.image[(b + static_cast<uint32_t>(e->opcode_bytes + i)) & 0xFFFF] = byte;
    }
    if (opt.strict & 2) {
        // What remains above the stored bytes: 0x1234 in one byte leaves 0x12 and is reported.
        // Small negative values leave all ones, at least 0xFFFF, and pass. Four bytes or more
        // leave nothing, which also avoids an undefined shift.
        uint32_t r = e->arg_bytes >= 4 ? 0 : static_cast<uint32_t>(e->value) >> (8 * e->arg_bytes);
        if (r >= 1 && r <= 0xFFFE) {
            char detail[16];
            snprintf(detail, sizeof detail, "%x", r);
            report_error("Unused data in MS byte of argument.", detail, run.current_file, 1);
        }
    }
}
