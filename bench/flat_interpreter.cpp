// The speed peer of `make bench`: a minimal 6502 interpreter, the documented
// NMOS instruction set on one flat 64 KB array with one switch, no I/O, no
// machine, no checks.  It runs the workload image to its final jump to
// itself and prints the instruction count and the CRC at F2, as
// workload_count does, so the harness can check that it ran the same program.
// Binary arithmetic only (the workload clears D); BRK and RTI are left out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Runs a 6502 program from a memory image until it jumps to itself, then prints the instruction
// count and two result bytes. main loads the image into mem and starts at the load address,
// without a reset vector; the loop fetches an opcode and a switch carries it out on local
// registers and flags. Address macros consume operand bytes through pc and yield an address, while
// operation macros compute and set flags. They use main's locals by name, so renaming a register
// or flag means changing the macros too.
uint8_t mem[0x10000];

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: flat_interpreter IMAGE LOAD_ADDRESS_HEX\n");
        return 2;
    }
    FILE* file = std::fopen(argv[1], "rb");
    if (!file) {
        std::fprintf(stderr, "flat_interpreter: cannot read %s\n", argv[1]);
        return 2;
    }
    unsigned start = unsigned(std::strtoul(argv[2], nullptr, 16));
    // The limit is the room above start, D700 bytes for a load address of 2900; a shorter image
    // leaves the rest of mem zero.
    std::fread(mem + start, 1, sizeof mem - start, file);
    std::fclose(file);

    uint16_t pc = uint16_t(start);
    uint8_t a = 0, x = 0, y = 0, s = 0xFF;
    // Flags are separate bools, packed into a byte only when pushed; d and i are stored but steer
    // nothing here.
    bool n = false, v = false, z = false, c = false, d = false, i = true;
    uint64_t count = 0;

#define RD(addr) mem[uint16_t(addr)]
#define WR(addr, val) (mem[uint16_t(addr)] = uint8_t(val))
// Yields the operand's address rather than its value, so RD serves immediate mode like the others.
#define IMM() (pc++)
#define ZP() (mem[pc++])
// The sum stays in page zero: F0 + 20 gives 10.
#define ZPX() (uint8_t(mem[pc++] + x))
#define ZPY() (uint8_t(mem[pc++] + y))
// Steps pc first and then reads back, low byte first; the comma operator fixes that order.
#define ABS() (pc += 2, uint16_t(mem[uint16_t(pc - 2)] | mem[uint16_t(pc - 1)] << 8))
#define ABX() uint16_t(ABS() + x)
#define ABY() uint16_t(ABS() + y)
// The pointer's high byte wraps in page zero too: a pointer at FF takes it from 00.
#define IZX() ([&] { uint8_t p = uint8_t(mem[pc++] + x); return uint16_t(mem[p] | mem[uint8_t(p + 1)] << 8); }())
// Here y is added to the pointer after it is read, so the sum may cross a page; in IZX, x selects
// the pointer.
#define IZY() ([&] { uint8_t p = mem[pc++]; return uint16_t((mem[p] | mem[uint8_t(p + 1)] << 8) + y); }())
// Evaluates r twice, so pass a plain variable.
#define SETNZ(r) (n = (r) & 0x80, z = (r) == 0)
// Bits 4 and 5 have no flag behind them: they are pushed as ones, and SETP ignores them.
#define GETP() uint8_t(n << 7 | v << 6 | 0x30 | d << 3 | i << 2 | z << 1 | c)
#define SETP(p) (n = (p) & 0x80, v = (p) & 0x40, d = (p) & 0x08, i = (p) & 0x04, z = (p) & 0x02, c = (p) & 0x01)
// s has eight bits, so the stack wraps inside page 1. The store comes before the decrement, and
// PULL increments first to match.
#define PUSH(val) (mem[0x100 + s--] = uint8_t(val))
#define PULL() (mem[0x100 + ++s])
// Overflow means both inputs share a sign that the result lacks: 50 + 50 in hex gives A0, so v is
// set and c clear. It needs the old a, so it is worked out before a is replaced.
#define ADC(m) do { uint8_t m_ = (m); unsigned r_ = a + m_ + c; v = ~(a ^ m_) & (a ^ r_) & 0x80; c = r_ > 0xFF; a = uint8_t(r_); SETNZ(a); } while (0)
// Adds the complement, with carry meaning no borrow: 05 - 03 with c set is 05 + FC + 1 = 102,
// leaving 02 and c set.
#define SBC(m) ADC(uint8_t(~(m)))
#define CMP(r, m) do { uint8_t m_ = (m); c = (r) >= m_; uint8_t d_ = uint8_t((r) - m_); SETNZ(d_); } while (0)
// The offset byte is consumed whether or not the branch is taken, and counts from the next
// instruction: FE is -2, the branch itself.
#define BRANCH(cond) do { int8_t o_ = int8_t(mem[pc++]); if (cond) pc = uint16_t(pc + o_); } while (0)
#define ASL(m) (c = (m) & 0x80, uint8_t((m) << 1))
#define LSR(m) (c = (m) & 1, uint8_t((m) >> 1))
// The result must take the old carry before c receives the bit shifted out; the other order would
// feed that bit straight back in.
#define ROL(m) ([&] { uint8_t r_ = uint8_t((m) << 1 | c); c = (m) & 0x80; return r_; }())
#define ROR(m) ([&] { uint8_t r_ = uint8_t((m) >> 1 | c << 7); c = (m) & 1; return r_; }())
// The address expression is evaluated once because it moves pc; a second use would swallow further
// operand bytes.
#define RMW(ea_expr, op) do { uint16_t e_ = (ea_expr); uint8_t m_ = mem[e_]; m_ = op(m_); SETNZ(m_); mem[e_] = m_; } while (0)
#define INC(m) uint8_t((m) + 1)
#define DEC(m) uint8_t((m) - 1)
// Eight addressing modes sit at fixed distances from the base: A0 gives LDA as A1, A5, A9, AD, B1,
// B5, B9 and BD. The body may hold semicolons, but a comma outside parentheses would split the
// macro argument.
#define GROUP1(base, body_m) \
    case base + 0x01: { uint8_t m = RD(IZX()); body_m; } break; \
    case base + 0x05: { uint8_t m = RD(ZP()); body_m; } break;  \
    case base + 0x09: { uint8_t m = RD(IMM()); body_m; } break; \
    case base + 0x0D: { uint8_t m = RD(ABS()); body_m; } break; \
    case base + 0x11: { uint8_t m = RD(IZY()); body_m; } break; \
    case base + 0x15: { uint8_t m = RD(ZPX()); body_m; } break; \
    case base + 0x19: { uint8_t m = RD(ABY()); body_m; } break; \
    case base + 0x1D: { uint8_t m = RD(ABX()); body_m; } break;
// Covers memory forms only. The accumulator shifts have their own cases, because base + 0A is
// another instruction for DEC and INC: CA is DEX and EA is NOP.
#define GROUP2(base, op) \
    case base + 0x06: RMW(ZP(), op); break;  \
    case base + 0x0E: RMW(ABS(), op); break; \
    case base + 0x16: RMW(ZPX(), op); break; \
    case base + 0x1E: RMW(ABX(), op); break;

    for (;;) {
        count++;
        uint8_t op = mem[pc++];
        switch (op) {
        GROUP1(0x00, a |= m; SETNZ(a))
        GROUP1(0x20, a &= m; SETNZ(a))
        GROUP1(0x40, a ^= m; SETNZ(a))
        GROUP1(0x60, ADC(m))
        GROUP1(0xA0, a = m; SETNZ(a))
        GROUP1(0xC0, CMP(a, m))
        GROUP1(0xE0, SBC(m))
        case 0x81: WR(IZX(), a); break;
        // Stores are written out one by one, as GROUP1 would read the operand and add an immediate
        // form.
        case 0x85: WR(ZP(), a); break;
        case 0x8D: WR(ABS(), a); break;
        case 0x91: WR(IZY(), a); break;
        case 0x95: WR(ZPX(), a); break;
        case 0x99: WR(ABY(), a); break;
        case 0x9D: WR(ABX(), a); break;
        GROUP2(0x00, ASL)
        GROUP2(0x20, ROL)
        GROUP2(0x40, LSR)
        GROUP2(0x60, ROR)
        GROUP2(0xC0, DEC)
        GROUP2(0xE0, INC)
        case 0x0A: a = ASL(a); SETNZ(a); break;
        case 0x2A: a = ROL(a); SETNZ(a); break;
        case 0x4A: a = LSR(a); SETNZ(a); break;
        case 0x6A: a = ROR(a); SETNZ(a); break;
        case 0x86: WR(ZP(), x); break;
        case 0x8E: WR(ABS(), x); break;
        case 0x96: WR(ZPY(), x); break;
        case 0x84: WR(ZP(), y); break;
        case 0x8C: WR(ABS(), y); break;
        case 0x94: WR(ZPX(), y); break;
        case 0xA2: x = RD(IMM()); SETNZ(x); break;
        case 0xA6: x = RD(ZP()); SETNZ(x); break;
        case 0xAE: x = RD(ABS()); SETNZ(x); break;
        case 0xB6: x = RD(ZPY()); SETNZ(x); break;
        case 0xBE: x = RD(ABY()); SETNZ(x); break;
        case 0xA0: y = RD(IMM()); SETNZ(y); break;
        case 0xA4: y = RD(ZP()); SETNZ(y); break;
        case 0xAC: y = RD(ABS()); SETNZ(y); break;
        case 0xB4: y = RD(ZPX()); SETNZ(y); break;
        case 0xBC: y = RD(ABX()); SETNZ(y); break;
        case 0xE0: CMP(x, RD(IMM())); break;
        case 0xE4: CMP(x, RD(ZP())); break;
        case 0xEC: CMP(x, RD(ABS())); break;
        case 0xC0: CMP(y, RD(IMM())); break;
        case 0xC4: CMP(y, RD(ZP())); break;
        case 0xCC: CMP(y, RD(ABS())); break;
        // BIT takes n and v from bits 7 and 6 of the memory byte and only z from the AND; a is
        // unchanged.
        case 0x24: { uint8_t m = RD(ZP()); z = !(a & m); n = m & 0x80; v = m & 0x40; } break;
        case 0x2C: { uint8_t m = RD(ABS()); z = !(a & m); n = m & 0x80; v = m & 0x40; } break;
        case 0x10: BRANCH(!n); break;
        case 0x30: BRANCH(n); break;
        case 0x50: BRANCH(!v); break;
        case 0x70: BRANCH(v); break;
        case 0x90: BRANCH(!c); break;
        case 0xB0: BRANCH(c); break;
        case 0xD0: BRANCH(!z); break;
        case 0xF0: BRANCH(z); break;
        case 0x4C: {
            uint16_t target = ABS();
            // ABS has moved pc past the three-byte jump, so pc - 3 is the jump's own address: for
            // one at 2900, pc is now 2903.
            if (target == uint16_t(pc - 3)) {
                // count already includes this last jump, which the printed number leaves out.
                std::printf("%llu %02X%02X\n", (unsigned long long)(count - 1), mem[0xF3], mem[0xF2]);
                return 0;
            }
            pc = target;
        } break;
        // The pointer's high byte is read from the same page as its low byte, as on the NMOS chip:
        // JMP (30FF) reads 30FF and 3000.
        case 0x6C: { uint16_t at = ABS(); pc = uint16_t(mem[at] | mem[uint16_t((at & 0xFF00) | uint8_t(at + 1))] << 8); } break;
        // JSR pushes the address of its own last byte, high half first: at 2900 it pushes 29, then
        // 02. RTS pulls them in reverse and adds 1, giving 2903.
        case 0x20: { uint16_t target = ABS(); uint16_t back = uint16_t(pc - 1); PUSH(back >> 8); PUSH(back); pc = target; } break;
        case 0x60: { uint8_t lo = PULL(); uint8_t hi = PULL(); pc = uint16_t((lo | hi << 8) + 1); } break;
        case 0x48: PUSH(a); break;
        case 0x68: a = PULL(); SETNZ(a); break;
        case 0x08: PUSH(GETP()); break;
        case 0x28: { uint8_t p = PULL(); SETP(p); } break;
        case 0xAA: x = a; SETNZ(x); break;
        case 0x8A: a = x; SETNZ(a); break;
        case 0xA8: y = a; SETNZ(y); break;
        case 0x98: a = y; SETNZ(a); break;
        case 0xBA: x = s; SETNZ(x); break;
        // Unlike the other register transfers, TXS leaves the flags alone.
        case 0x9A: s = x; break;
        case 0xE8: x++; SETNZ(x); break;
        case 0xCA: x--; SETNZ(x); break;
        case 0xC8: y++; SETNZ(y); break;
        case 0x88: y--; SETNZ(y); break;
        case 0x18: c = false; break;
        case 0x38: c = true; break;
        case 0x58: i = false; break;
        case 0x78: i = true; break;
        case 0xB8: v = false; break;
        case 0xD8: d = false; break;
        case 0xF8: d = true; break;
        case 0xEA: break;
        // pc has already moved past the opcode, hence pc - 1 in the message. Status 1 sets this
        // apart from the 2 returned for bad arguments or an unreadable file.
        default:
            std::fprintf(stderr, "flat_interpreter: opcode %02X at %04X is not in this interpreter\n", op, pc - 1);
            return 1;
        }
    }
}
