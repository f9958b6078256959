#!/usr/bin/env python3
"""Writes the processor test vectors in tests/cpu/vectors/ for cpu_vectors.

The expected results come from the small reference model below, written
from the instruction set's tables (mnemonic and addressing mode per opcode,
the access order per kind of instruction, the decimal adjustment) and not
from the emulator's code.  The hand-written cases at the end carry their own
expected values; the model must agree with every one of them before anything
is written.

    python3 tests/cpu/make_vectors.py        # rewrites the vector files
"""
import json
import os
import random
import sys

# Mnemonic and mode per opcode, row = high digit, column = low digit.
GRID = """
BRK|ORA (zp,X)|???|???|TSB zp|ORA zp|ASL zp|RMB0 zp|PHP|ORA imm|ASL A|???|TSB abs|ORA abs|ASL abs|BBR0 zp+rel
BPL rel|ORA (zp),Y|ORA (zp)|???|TRB zp|ORA zp,X|ASL zp,X|RMB1 zp|CLC|ORA abs,Y|INC A|???|TRB abs|ORA abs,X|ASL abs,X|BBR1 zp+rel
JSR abs|AND (zp,X)|???|???|BIT zp|AND zp|ROL zp|RMB2 zp|PLP|AND imm|ROL A|???|BIT abs|AND abs|ROL abs|BBR2 zp+rel
BMI rel|AND (zp),Y|AND (zp)|???|BIT zp,X|AND zp,X|ROL zp,X|RMB3 zp|SEC|AND abs,Y|DEC A|???|BIT abs,X|AND abs,X|ROL abs,X|BBR3 zp+rel
RTI|EOR (zp,X)|???|???|???|EOR zp|LSR zp|RMB4 zp|PHA|EOR imm|LSR A|???|JMP abs|EOR abs|LSR abs|BBR4 zp+rel
BVC rel|EOR (zp),Y|EOR (zp)|???|???|EOR zp,X|LSR zp,X|RMB5 zp|CLI|EOR abs,Y|PHY|???|???|EOR abs,X|LSR abs,X|BBR5 zp+rel
RTS|ADC (zp,X)|???|???|STZ zp|ADC zp|ROR zp|RMB6 zp|PLA|ADC imm|ROR A|???|JMP (abs)|ADC abs|ROR abs|BBR6 zp+rel
BVS rel|ADC (zp),Y|ADC (zp)|???|STZ zp,X|ADC zp,X|ROR zp,X|RMB7 zp|SEI|ADC abs,Y|PLY|???|JMP (abs,X)|ADC abs,X|ROR abs,X|BBR7 zp+rel
BRA rel|STA (zp,X)|???|???|STY zp|STA zp|STX zp|SMB0 zp|DEY|BIT imm|TXA|???|STY abs|STA abs|STX abs|BBS0 zp+rel
BCC rel|STA (zp),Y|STA (zp)|???|STY zp,X|STA zp,X|STX zp,Y|SMB1 zp|TYA|STA abs,Y|TXS|???|STZ abs|STA abs,X|STZ abs,X|BBS1 zp+rel
LDY imm|LDA (zp,X)|LDX imm|???|LDY zp|LDA zp|LDX zp|SMB2 zp|TAY|LDA imm|TAX|???|LDY abs|LDA abs|LDX abs|BBS2 zp+rel
BCS rel|LDA (zp),Y|LDA (zp)|???|LDY zp,X|LDA zp,X|LDX zp,Y|SMB3 zp|CLV|LDA abs,Y|TSX|???|LDY abs,X|LDA abs,X|LDX abs,Y|BBS3 zp+rel
CPY imm|CMP (zp,X)|???|???|CPY zp|CMP zp|DEC zp|SMB4 zp|INY|CMP imm|DEX|???|CPY abs|CMP abs|DEC abs|BBS4 zp+rel
BNE rel|CMP (zp),Y|CMP (zp)|???|???|CMP zp,X|DEC zp,X|SMB5 zp|CLD|CMP abs,Y|PHX|???|???|CMP abs,X|DEC abs,X|BBS5 zp+rel
CPX imm|SBC (zp,X)|???|???|CPX zp|SBC zp|INC zp|SMB6 zp|INX|SBC imm|NOP|???|CPX abs|SBC abs|INC abs|BBS6 zp+rel
BEQ rel|SBC (zp),Y|SBC (zp)|???|???|SBC zp,X|INC zp,X|SMB7 zp|SED|SBC abs,Y|PLX|???|???|SBC abs,X|INC abs,X|BBS7 zp+rel
"""

OPCODES = {}
for row, line in enumerate(GRID.strip().split("\n")):
    for col, cell in enumerate(line.split("|")):
        parts = cell.split(" ")
        OPCODES[row * 16 + col] = (parts[0], parts[1] if len(parts) > 1 else "")

NMOS_VALID = {int(x, 16) for x in """
00 01 05 06 08 09 0A 0D 0E 10 11 15 16 18 19 1D 1E 20 21 24 25 26 28 29 2A 2C 2D 2E
30 31 35 36 38 39 3D 3E 40 41 45 46 48 49 4A 4C 4D 4E 50 51 55 56 58 59 5D 5E 60 61
65 66 68 69 6A 6C 6D 6E 70 71 75 76 78 79 7D 7E 81 84 85 86 88 8A 8C 8D 8E 90 91 94
95 96 98 99 9A 9D A0 A1 A2 A4 A5 A6 A8 A9 AA AC AD AE B0 B1 B4 B5 B6 B8 B9 BA BC BD
BE C0 C1 C4 C5 C6 C8 C9 CA CC CD CE D0 D1 D5 D6 D8 D9 DD DE E0 E1 E4 E5 E6 E8 E9 EA
EC ED EE F0 F1 F5 F6 F8 F9 FD FE""".split()}

C, Z, I, D, B, V, N = 0x01, 0x02, 0x04, 0x08, 0x10, 0x40, 0x80

BRANCH_CONDITIONS = {
    "BPL": (N, 0), "BMI": (N, N), "BVC": (V, 0), "BVS": (V, V),
    "BCC": (C, 0), "BCS": (C, C), "BNE": (Z, 0), "BEQ": (Z, Z),
}

RUN_CONTROL_DEFAULTS = {
    "step_mode": False, "xray_mode": False, "debug_enabled": False, "break_detect": False,
    "continue_after_brk": False, "halt_address": 0xFFFF, "pause_ms": 0, "stop_requested": False,
    "previous_pc": 0x00FF, "current_opcode": 0,
}


class Model:
    """One processor with a bus that records every access.  Reads of cells
    that nothing set yet draw a random byte when `rng` is given (and that
    byte becomes part of the vector's initial memory), else read 0."""

    def __init__(self, nmos, regs, ram, run_control=None, rng=None):
        self.nmos = nmos
        self.pc, self.s, self.a, self.x, self.y, self.p = (
            regs["pc"], regs["s"], regs["a"], regs["x"], regs["y"], regs["p"])
        self.mem = dict(ram)
        self.initial_ram = dict(ram)
        self.rng = rng
        self.cycles = []
        self.rc = dict(RUN_CONTROL_DEFAULTS)
        self.rc.update(run_control or {})
        self.invalid = False

    # --- bus ---
    def read(self, address):
        address &= 0xFFFF
        if address not in self.mem:
            value = biased_byte(self.rng, (self.a, self.x, self.y)) if self.rng else 0
            self.mem[address] = value
            self.initial_ram[address] = value
        self.cycles.append([address, self.mem[address], "read"])
        return self.mem[address]

    def write(self, address, value):
        address &= 0xFFFF
        if address not in self.initial_ram:
            self.initial_ram[address] = 0
        self.mem[address] = value & 0xFF
        self.cycles.append([address, value & 0xFF, "write"])

    def fetch(self):
        value = self.read(self.pc)
        self.pc = (self.pc + 1) & 0xFFFF
        return value

    def push(self, value):
        self.write(0x100 + self.s, value)
        self.s = (self.s - 1) & 0xFF

    def pull(self):
        self.s = (self.s + 1) & 0xFF
        return self.read(0x100 + self.s)

    # --- flags ---
    def flag(self, mask, on):
        self.p = (self.p | mask) if on else (self.p & ~mask & 0xFF)

    def setnz(self, value):
        value &= 0xFF
        self.flag(N, value >= 0x80)
        self.flag(Z, value == 0)
        return value

    # --- one step as the run loop makes it ---
    def step(self):
        op = self.fetch()
        self.rc["current_opcode"] = op
        mnemonic, mode = OPCODES[op]
        if mnemonic == "???" or (self.nmos and op not in NMOS_VALID):
            self.invalid = True
            return
        self.execute(mnemonic, mode)

    def address(self, mode):
        if mode == "zp":
            return self.fetch()
        if mode == "zp,X":
            return (self.fetch() + self.x) & 0xFF
        if mode == "zp,Y":
            return (self.fetch() + self.y) & 0xFF
        if mode in ("abs", "abs,X", "abs,Y"):
            lo = self.fetch()
            hi = self.fetch()
            index = {"abs": 0, "abs,X": self.x, "abs,Y": self.y}[mode]
            return (lo + 256 * hi + index) & 0xFFFF
        if mode == "(zp,X)":
            q = (self.fetch() + self.x) & 0xFF
            lo = self.read(q)
            return lo + 256 * self.read((q + 1) & 0xFF)
        if mode in ("(zp),Y", "(zp)"):
            n = self.fetch()
            lo = self.read(n)
            base = lo + 256 * self.read((n + 1) & 0xFF)
            return (base + (self.y if mode == "(zp),Y" else 0)) & 0xFFFF
        if mode in ("(abs)", "(abs,X)"):
            lo = self.fetch()
            t = lo + 256 * self.fetch()
            if mode == "(abs,X)":
                t = (t + self.x) & 0xFFFF
            lo = self.read(t)
            return lo + 256 * self.read((t + 1) & 0xFFFF)
        raise ValueError(mode)

    def operand(self, mode):
        if mode == "imm":
            return self.fetch()
        return self.read(self.address(mode))

    def branch(self, taken):
        if taken or self.nmos:
            d = self.fetch()
            if taken:
                self.pc = (self.pc + (d - 256 if d >= 0x80 else d)) & 0xFFFF
        else:
            self.pc = (self.pc + 1) & 0xFFFF

    def adc(self, m):
        c = self.p & C
        s = self.a + m + c
        self.flag(V, (self.a ^ m) & 0x80 == 0 and (self.a ^ s) & 0x80 != 0)
        if not self.p & D:
            self.flag(C, s > 0xFF)
            self.a = self.setnz(s)
            return
        low, carry = s & 0xFF, s > 0xFF
        half = (self.a & 15) + (m & 15) + c > 15
        r = low
        if (low & 15) > 9 or half:
            r = (r + 0x06) & 0xFF
        if low > 0x99 or carry:
            r = (r + 0x60) & 0xFF
            self.flag(C, True)
        else:
            self.flag(C, False)
        self.a = self.setnz(r)

    def sbc(self, m):
        borrow_in = 1 - (self.p & C)
        d = self.a - m - borrow_in
        self.flag(V, (self.a ^ m) & 0x80 != 0 and (self.a ^ d) & 0x80 != 0)
        if not self.p & D:
            self.flag(C, d >= 0)
            self.a = self.setnz(d)
            return
        low, borrow = d & 0xFF, d < 0
        halfborrow = (self.a & 15) - (m & 15) - borrow_in < 0
        r, b = low, borrow
        if (low & 15) > 9 or halfborrow:
            r = (low - 0x06) & 0xFF
            b = borrow or low < 0x06
        if low > 0x99 or borrow:
            r = (r - 0x60) & 0xFF
            b = True
        self.flag(C, not b)
        self.a = self.setnz(r)

    def shift(self, mnemonic, v):
        if mnemonic == "ASL":
            self.flag(C, v & 0x80)
            return self.setnz(v << 1)
        if mnemonic == "LSR":
            self.flag(C, v & 1)
            return self.setnz(v >> 1)
        if mnemonic == "ROL":
            r = (v << 1) | (self.p & C)
            self.flag(C, v & 0x80)
            return self.setnz(r)
        if mnemonic == "ROR":
            r = (v >> 1) | ((self.p & C) << 7)
            self.flag(C, v & 1)
            return self.setnz(r)
        if mnemonic == "INC":
            return self.setnz(v + 1)
        return self.setnz(v - 1)  # DEC

    def execute(self, mn, mode):
        if mn in BRANCH_CONDITIONS:
            mask, want = BRANCH_CONDITIONS[mn]
            self.branch(self.p & mask == want)
        elif mn == "BRA":
            self.branch(True)
        elif mn[:3] in ("BBR", "BBS"):
            m = self.read(self.fetch())
            bit = (m >> int(mn[3])) & 1
            self.branch(bit == (1 if mn[:3] == "BBS" else 0))
        elif mn in ("LDA", "LDX", "LDY"):
            setattr(self, mn[2].lower(), self.setnz(self.operand(mode)))
        elif mn in ("STA", "STX", "STY", "STZ"):
            value = {"STA": self.a, "STX": self.x, "STY": self.y, "STZ": 0}[mn]
            self.write(self.address(mode), value)
        elif mn in ("ORA", "AND", "EOR"):
            m = self.operand(mode)
            self.a = self.setnz({"ORA": self.a | m, "AND": self.a & m, "EOR": self.a ^ m}[mn])
        elif mn == "ADC":
            self.adc(self.operand(mode))
        elif mn == "SBC":
            self.sbc(self.operand(mode))
        elif mn in ("CMP", "CPX", "CPY"):
            r = {"CMP": self.a, "CPX": self.x, "CPY": self.y}[mn]
            m = self.operand(mode)
            self.flag(C, r >= m)
            self.setnz(r - m)
        elif mn == "BIT":
            m = self.operand(mode)
            self.flag(Z, self.a & m == 0)
            if mode != "imm":
                self.flag(N, m & 0x80)
                self.flag(V, m & 0x40)
        elif mn in ("ASL", "LSR", "ROL", "ROR", "INC", "DEC"):
            if mode == "A":
                self.a = self.shift(mn, self.a)
            else:
                ea = self.address(mode)
                m = self.read(ea)
                self.write(ea, self.shift(mn, m))
        elif mn in ("TSB", "TRB"):
            ea = self.address(mode)
            m = self.read(ea)
            self.flag(Z, self.a & m == 0)
            self.write(ea, (m | self.a) if mn == "TSB" else (m & ~self.a & 0xFF))
        elif mn[:3] in ("RMB", "SMB"):
            ea = self.address(mode)
            m = self.read(ea)
            bit = 1 << int(mn[3])
            self.write(ea, (m | bit) if mn[:3] == "SMB" else (m & ~bit & 0xFF))
        elif mn in ("TAX", "TAY", "TXA", "TYA", "TSX"):
            source = {"TAX": self.a, "TAY": self.a, "TXA": self.x, "TYA": self.y, "TSX": self.s}[mn]
            setattr(self, mn[2].lower(), self.setnz(source))
        elif mn == "TXS":
            self.s = self.x
        elif mn in ("INX", "INY", "DEX", "DEY"):
            reg = mn[2].lower()
            step = 1 if mn[:2] == "IN" else -1
            setattr(self, reg, self.setnz(getattr(self, reg) + step))
        elif mn in ("PHA", "PHX", "PHY", "PHP"):
            self.push({"PHA": self.a, "PHX": self.x, "PHY": self.y, "PHP": self.p}[mn])
        elif mn in ("PLA", "PLX", "PLY"):
            setattr(self, mn[2].lower(), self.setnz(self.pull()))
        elif mn == "PLP":
            self.p = self.pull()
        elif mn in ("CLC", "SEC", "CLI", "SEI", "CLV", "CLD", "SED"):
            mask = {"C": C, "I": I, "V": V, "D": D}[mn[2]]
            self.flag(mask, mn[0] == "S")
        elif mn == "JMP":
            self.pc = self.address(mode)
        elif mn == "JSR":
            lo = self.fetch()
            hi = self.read(self.pc)
            self.push(self.pc >> 8)
            self.push(self.pc & 0xFF)
            self.pc = lo + 256 * hi
        elif mn == "RTS":
            lo = self.pull()
            hi = self.pull()
            self.pc = (lo + 256 * hi + 1) & 0xFFFF
        elif mn == "RTI":
            self.p = self.pull()
            lo = self.pull()
            self.pc = lo + 256 * self.pull()
        elif mn == "BRK":
            self.p |= B
            self.pc = (self.pc + 1) & 0xFFFF
            if self.rc["break_detect"] and not self.rc["continue_after_brk"]:
                self.rc["stop_requested" if self.nmos else "step_mode"] = True
                self.p |= I
                return
            self.rc["continue_after_brk"] = False
            self.push(self.pc >> 8)
            self.push(self.pc & 0xFF)
            self.push(self.p)
            lo = self.read(0xFFFE)
            self.pc = lo + 256 * self.read(0xFFFF)
            self.p |= I
        elif mn == "NOP":
            pass
        else:
            raise ValueError(mn)

    def registers(self):
        return {"pc": self.pc, "s": self.s, "a": self.a, "x": self.x, "y": self.y, "p": self.p}


EDGE_BYTES = (0x00, 0x01, 0x09, 0x0A, 0x0F, 0x10, 0x7F, 0x80, 0x90, 0x99, 0x9A, 0xFE, 0xFF)


def biased_byte(rng, registers=()):
    """A random byte, often one of the values where flags and wraps change,
    or one equal to a register (so compares come out equal)."""
    roll = rng.random()
    if roll < 0.25:
        return rng.choice(EDGE_BYTES)
    if roll < 0.35 and registers:
        return rng.choice(registers)
    return rng.randrange(256)


def ram_list(cells):
    return [[a, cells[a]] for a in sorted(cells)]


def make_vector(name, model, regs, run_control=None, track_run_control=False):
    """Runs the model one step and turns the result into a vector."""
    model.step()
    initial = dict(regs)
    initial["ram"] = ram_list(model.initial_ram)
    if run_control:
        initial["run_control"] = dict(run_control)
    final = model.registers()
    final["ram"] = ram_list({a: model.mem[a] for a in model.initial_ram})
    final["invalid_opcode"] = model.invalid
    if track_run_control or model.invalid:
        final["run_control"] = {k: model.rc[k] for k in
                                ("step_mode", "stop_requested", "debug_enabled", "continue_after_brk",
                                 "break_detect", "current_opcode")}
    return {"name": name, "initial": initial, "final": final, "cycles": model.cycles}


def random_vectors(nmos, seed):
    rng = random.Random(seed)
    vectors = []
    for op in range(256):
        mnemonic, _ = OPCODES[op]
        valid = mnemonic != "???" and not (nmos and op not in NMOS_VALID)
        count = 24 if mnemonic in ("ADC", "SBC") else 10 if valid else 2
        for n in range(count):
            regs = {k: biased_byte(rng) for k in ("s", "a", "x", "y")}
            regs["p"] = rng.randrange(256)
            regs["pc"] = rng.randrange(0x10000)
            run_control = None
            if mnemonic == "BRK":
                run_control = {"break_detect": n % 3 != 0, "continue_after_brk": n % 2 == 1}
            model = Model(nmos, regs, {regs["pc"]: op}, run_control, rng)
            vectors.append(make_vector("%02x %d" % (op, n), model, regs, run_control, mnemonic == "BRK"))
    return vectors


def decimal_vectors():
    """ADC and SBC immediate in decimal mode over the digit boundaries, with
    and without carry; the results are the same on both processors."""
    digits = (0x0, 0x1, 0x5, 0x9, 0xA, 0xF)
    tens = (0x0, 0x1, 0x5, 0x8, 0x9, 0xA, 0xF)
    values = [t << 4 | d for t in tens for d in digits]
    vectors = []
    for op in (0x69, 0xE9):
        for a in values:
            for m in values:
                for carry in (0, 1):
                    regs = {"pc": 0x0200, "s": 0xFF, "a": a, "x": 0, "y": 0, "p": 0x08 | carry}
                    model = Model(False, regs, {0x0200: op, 0x0201: m})
                    vector = make_vector("%s %02x %02x c%d" % (OPCODES[op][0].lower(), a, m, carry), model, regs)
                    del vector["cycles"]
                    vectors.append(vector)
    return vectors


# --- hand-written cases ------------------------------------------------------
# Each: name, which processors ("both", "cmos", "nmos"), initial registers,
# initial memory, the registers that change, the memory that changes, the
# accesses in order ("R1000=A9 W0100=05"), and optional run-control settings
# before and expected after.

REGS = {"pc": 0x1000, "s": 0xFF, "a": 0, "x": 0, "y": 0, "p": 0x04}


def case(name, cpus, regs, ram, changes, ram_changes, cycles, run_control=None, run_control_after=None,
         invalid=False):
    return dict(name=name, cpus=cpus, regs=dict(REGS, **regs), ram=ram, changes=changes,
                ram_changes=ram_changes, cycles=cycles, rc=run_control, rc_after=run_control_after,
                invalid=invalid)


CASES = [
    # decimal and binary arithmetic
    # V after a decimal sum follows the unadjusted binary sum (58+46+1 = 9F).
    case("adc decimal 58+46+1", "both", dict(a=0x58, p=0x0D), {0x1000: 0x69, 0x1001: 0x46},
         dict(pc=0x1002, a=0x05, p=0x4D), {}, "R1000=69 R1001=46"),
    case("adc decimal 99+01", "both", dict(a=0x99, p=0x0C), {0x1000: 0x69, 0x1001: 0x01},
         dict(pc=0x1002, a=0x00, p=0x0F), {}, "R1000=69 R1001=01"),
    case("sbc decimal 10-01", "both", dict(a=0x10, p=0x0D), {0x1000: 0xE9, 0x1001: 0x01},
         dict(pc=0x1002, a=0x09, p=0x0D), {}, "R1000=E9 R1001=01"),
    case("sbc decimal 00-01", "both", dict(a=0x00, p=0x0D), {0x1000: 0xE9, 0x1001: 0x01},
         dict(pc=0x1002, a=0x99, p=0x8C), {}, "R1000=E9 R1001=01"),
    case("adc binary 7f+01 overflows", "both", dict(a=0x7F, p=0x04), {0x1000: 0x69, 0x1001: 0x01},
         dict(pc=0x1002, a=0x80, p=0xC4), {}, "R1000=69 R1001=01"),
    case("sbc binary 00-01 borrows", "both", dict(a=0x00, p=0x05), {0x1000: 0xE9, 0x1001: 0x01},
         dict(pc=0x1002, a=0xFF, p=0x84), {}, "R1000=E9 R1001=01"),
    # zero-page and address wraps
    case("lda (ff),y pointer wraps in page 0", "both", dict(y=0x01), {0x1000: 0xB1, 0x1001: 0xFF, 0x00FF: 0x34,
                                                                      0x0000: 0x12, 0x1235: 0x77},
         dict(pc=0x1002, a=0x77), {}, "R1000=B1 R1001=FF R00FF=34 R0000=12 R1235=77"),
    case("lda ff,x wraps to 0000", "both", dict(x=0x01), {0x1000: 0xB5, 0x1001: 0xFF, 0x0000: 0x80},
         dict(pc=0x1002, a=0x80, p=0x84), {}, "R1000=B5 R1001=FF R0000=80"),
    case("lda (fe,x) pointer from 00ff and 0000", "both", dict(x=0x01),
         {0x1000: 0xA1, 0x1001: 0xFE, 0x00FF: 0x00, 0x0000: 0x20, 0x2000: 0x42},
         dict(pc=0x1002, a=0x42), {}, "R1000=A1 R1001=FE R00FF=00 R0000=20 R2000=42"),
    case("lda ffff,x wraps to 0000", "both", dict(x=0x01), {0x1000: 0xBD, 0x1001: 0xFF, 0x1002: 0xFF,
                                                            0x0000: 0x00},
         dict(pc=0x1003, p=0x06), {}, "R1000=BD R1001=FF R1002=FF R0000=00"),
    case("lda (10),y index wraps past ffff", "both", dict(y=0x02), {0x1000: 0xB1, 0x1001: 0x10, 0x0010: 0xFF,
                                                                    0x0011: 0xFF, 0x0001: 0x09},
         dict(pc=0x1002, a=0x09), {}, "R1000=B1 R1001=10 R0010=FF R0011=FF R0001=09"),
    case("lda (ff) pointer wraps in page 0", "cmos", {}, {0x1000: 0xB2, 0x1001: 0xFF, 0x00FF: 0x00, 0x0000: 0x30,
                                                         0x3000: 0x01},
         dict(pc=0x1002, a=0x01), {}, "R1000=B2 R1001=FF R00FF=00 R0000=30 R3000=01"),
    case("ldx ff,y wraps in page 0", "both", dict(y=0x02), {0x1000: 0xB6, 0x1001: 0xFF, 0x0001: 0x05},
         dict(pc=0x1002, x=0x05), {}, "R1000=B6 R1001=FF R0001=05"),
    case("jmp (12ff) reads 12ff and 1300", "both", {}, {0x1000: 0x6C, 0x1001: 0xFF, 0x1002: 0x12, 0x12FF: 0x34,
                                                       0x1300: 0x56, 0x1200: 0x99},
         dict(pc=0x5634), {}, "R1000=6C R1001=FF R1002=12 R12FF=34 R1300=56"),
    case("jmp (ffff,x) wraps", "cmos", dict(x=0x01), {0x1000: 0x7C, 0x1001: 0xFF, 0x1002: 0xFF, 0x0000: 0x00,
                                                      0x0001: 0x20},
         dict(pc=0x2000), {}, "R1000=7C R1001=FF R1002=FF R0000=00 R0001=20"),
    case("operand of an instruction at ffff comes from 0000", "both", dict(pc=0xFFFF),
         {0xFFFF: 0xA9, 0x0000: 0x00}, dict(pc=0x0001, p=0x06), {}, "RFFFF=A9 R0000=00"),
    # flags
    case("tsb 01 on 02 stores 03 and sets z", "cmos", dict(a=0x01, p=0xC4), {0x1000: 0x04, 0x1001: 0x20,
                                                                           0x0020: 0x02},
         dict(pc=0x1002, p=0xC6), {0x0020: 0x03}, "R1000=04 R1001=20 R0020=02 W0020=03"),
    case("trb clears the bits of a", "cmos", dict(a=0x81), {0x1000: 0x1C, 0x1001: 0x00, 0x1002: 0x30,
                                                            0x3000: 0xFF},
         dict(pc=0x1003, p=0x04), {0x3000: 0x7E}, "R1000=1C R1001=00 R1002=30 R3000=FF W3000=7E"),
    case("bit immediate leaves n and v", "cmos", dict(a=0x0F, p=0xC4), {0x1000: 0x89, 0x1001: 0xF0},
         dict(pc=0x1002, p=0xC6), {}, "R1000=89 R1001=F0"),
    case("bit zp takes n and v from memory", "both", dict(a=0x01, p=0x04), {0x1000: 0x24, 0x1001: 0x10,
                                                                           0x0010: 0xC1},
         dict(pc=0x1002, p=0xC4), {}, "R1000=24 R1001=10 R0010=C1"),
    case("asl zp,x result 00 sets z and c", "both", dict(x=0x05), {0x1000: 0x16, 0x1001: 0x10, 0x0015: 0x80},
         dict(pc=0x1002, p=0x07), {0x0015: 0x00}, "R1000=16 R1001=10 R0015=80 W0015=00"),
    case("asl a result 00 sets z", "both", dict(a=0x80), {0x1000: 0x0A},
         dict(pc=0x1001, a=0x00, p=0x07), {}, "R1000=0A"),
    case("cmp equal", "both", dict(a=0x40, p=0x84), {0x1000: 0xC9, 0x1001: 0x40},
         dict(pc=0x1002, p=0x07), {}, "R1000=C9 R1001=40"),
    case("cmp 00 with 01", "both", dict(a=0x00, p=0x07), {0x1000: 0xC9, 0x1001: 0x01},
         dict(pc=0x1002, p=0x84), {}, "R1000=C9 R1001=01"),
    case("lsr clears n", "both", dict(a=0xFF, p=0x84), {0x1000: 0x4A},
         dict(pc=0x1001, a=0x7F, p=0x05), {}, "R1000=4A"),
    case("ror a takes carry into bit 7", "both", dict(a=0x02, p=0x05), {0x1000: 0x6A},
         dict(pc=0x1001, a=0x81, p=0x84), {}, "R1000=6A"),
    case("plp loads all eight bits", "both", dict(s=0xFE), {0x1000: 0x28, 0x01FF: 0xFF},
         dict(pc=0x1001, s=0xFF, p=0xFF), {}, "R1000=28 R01FF=FF"),
    case("php pushes p as it is", "both", dict(p=0x14), {0x1000: 0x08},
         dict(pc=0x1001, s=0xFE), {0x01FF: 0x14}, "R1000=08 W01FF=14"),
    case("txs sets no flags", "both", dict(x=0x00, p=0x80), {0x1000: 0x9A},
         dict(pc=0x1001, s=0x00), {}, "R1000=9A"),
    # stack wraps
    case("pha at sp 00 writes 0100 and wraps", "both", dict(s=0x00, a=0x5A), {0x1000: 0x48},
         dict(pc=0x1001, s=0xFF), {0x0100: 0x5A}, "R1000=48 W0100=5A"),
    case("pla at sp ff reads 0100 and wraps", "both", dict(s=0xFF), {0x1000: 0x68, 0x0100: 0x80},
         dict(pc=0x1001, s=0x00, a=0x80, p=0x84), {}, "R1000=68 R0100=80"),
    case("phx at sp 00 wraps", "cmos", dict(s=0x00, x=0x11), {0x1000: 0xDA},
         dict(pc=0x1001, s=0xFF), {0x0100: 0x11}, "R1000=DA W0100=11"),
    # stores and read-modify-write
    case("sta abs writes without reading", "both", dict(a=0x33), {0x1000: 0x8D, 0x1001: 0x02, 0x1002: 0xB0},
         dict(pc=0x1003), {0xB002: 0x33}, "R1000=8D R1001=02 R1002=B0 WB002=33"),
    case("stz abs,x writes without reading", "cmos", dict(x=0x02), {0x1000: 0x9E, 0x1001: 0x00, 0x1002: 0xB0,
                                                                   0xB002: 0x55},
         dict(pc=0x1003), {0xB002: 0x00}, "R1000=9E R1001=00 R1002=B0 WB002=00"),
    case("sta (zp),y writes without reading", "both", dict(a=0x01, y=0x10),
         {0x1000: 0x91, 0x1001: 0x40, 0x0040: 0xF0, 0x0041: 0x20},
         dict(pc=0x1002), {0x2100: 0x01}, "R1000=91 R1001=40 R0040=F0 R0041=20 W2100=01"),
    case("inc abs reads once and writes once", "both", {}, {0x1000: 0xEE, 0x1001: 0x02, 0x1002: 0xB0,
                                                           0xB002: 0xFF},
         dict(pc=0x1003, p=0x06), {0xB002: 0x00}, "R1000=EE R1001=02 R1002=B0 RB002=FF WB002=00"),
    case("dec zp,x wraps to ff", "both", dict(x=0x01), {0x1000: 0xD6, 0x1001: 0xFF, 0x0000: 0x00},
         dict(pc=0x1002, p=0x84), {0x0000: 0xFF}, "R1000=D6 R1001=FF R0000=00 W0000=FF"),
    case("rmb5 clears bit 5", "cmos", {}, {0x1000: 0x57, 0x1001: 0x80, 0x0080: 0xFF},
         dict(pc=0x1002), {0x0080: 0xDF}, "R1000=57 R1001=80 R0080=FF W0080=DF"),
    case("smb2 sets bit 2", "cmos", dict(p=0x00), {0x1000: 0xA7, 0x1001: 0x80, 0x0080: 0x00},
         dict(pc=0x1002), {0x0080: 0x04}, "R1000=A7 R1001=80 R0080=00 W0080=04"),
    # branches
    case("bne taken backwards over a page", "both", dict(pc=0x1001, p=0x04), {0x1001: 0xD0, 0x1002: 0xF0},
         dict(pc=0x0FF3), {}, "R1001=D0 R1002=F0"),
    case("beq untaken reads no displacement", "cmos", dict(p=0x04), {0x1000: 0xF0, 0x1001: 0x10},
         dict(pc=0x1002), {}, "R1000=F0"),
    case("beq untaken reads its displacement", "nmos", dict(p=0x04), {0x1000: 0xF0, 0x1001: 0x10},
         dict(pc=0x1002), {}, "R1000=F0 R1001=10"),
    case("bcs taken forwards", "both", dict(p=0x05), {0x1000: 0xB0, 0x1001: 0x7F},
         dict(pc=0x1081), {}, "R1000=B0 R1001=7F"),
    case("bra always", "cmos", {}, {0x1000: 0x80, 0x1001: 0x80}, dict(pc=0x0F82), {}, "R1000=80 R1001=80"),
    case("bvc taken wraps past ffff", "both", dict(pc=0xFFF0, p=0x04), {0xFFF0: 0x50, 0xFFF1: 0x20},
         dict(pc=0x0012), {}, "RFFF0=50 RFFF1=20"),
    case("bbs3 on a set bit branches after the instruction", "cmos", dict(pc=0x2000),
         {0x2000: 0xBF, 0x2001: 0x12, 0x2002: 0x10, 0x0012: 0x08},
         dict(pc=0x2013), {}, "R2000=BF R2001=12 R0012=08 R2002=10"),
    case("bbs3 on a clear bit reads no displacement", "cmos", dict(pc=0x2000),
         {0x2000: 0xBF, 0x2001: 0x12, 0x2002: 0x10, 0x0012: 0xF7},
         dict(pc=0x2003), {}, "R2000=BF R2001=12 R0012=F7"),
    case("bbr0 on a clear bit branches backwards", "cmos", dict(pc=0x2000),
         {0x2000: 0x0F, 0x2001: 0x12, 0x2002: 0xFD, 0x0012: 0xFE},
         dict(pc=0x2000), {}, "R2000=0F R2001=12 R0012=FE R2002=FD"),
    # subroutines and interrupts
    case("jsr at 1000 pushes 10 then 02", "both", dict(s=0xFF), {0x1000: 0x20, 0x1001: 0x00, 0x1002: 0x30},
         dict(pc=0x3000, s=0xFD), {0x01FF: 0x10, 0x01FE: 0x02}, "R1000=20 R1001=00 R1002=30 W01FF=10 W01FE=02"),
    case("jsr with the stack at 00 wraps", "both", dict(s=0x00), {0x1000: 0x20, 0x1001: 0x34, 0x1002: 0x12},
         dict(pc=0x1234, s=0xFE), {0x0100: 0x10, 0x01FF: 0x02}, "R1000=20 R1001=34 R1002=12 W0100=10 W01FF=02"),
    case("rts resumes at 1003", "both", dict(pc=0x3000, s=0xFD), {0x3000: 0x60, 0x01FE: 0x02, 0x01FF: 0x10},
         dict(pc=0x1003, s=0xFF), {}, "R3000=60 R01FE=02 R01FF=10"),
    case("rts from ffff wraps to 0000", "both", dict(pc=0x3000, s=0xFD), {0x3000: 0x60, 0x01FE: 0xFF,
                                                                          0x01FF: 0xFF},
         dict(pc=0x0000, s=0xFF), {}, "R3000=60 R01FE=FF R01FF=FF"),
    case("brk at 2000 without break detection", "both", dict(pc=0x2000, p=0x00),
         {0x2000: 0x00, 0xFFFE: 0x00, 0xFFFF: 0x40},
         dict(pc=0x4000, s=0xFC, p=0x14), {0x01FF: 0x20, 0x01FE: 0x02, 0x01FD: 0x10},
         "R2000=00 W01FF=20 W01FE=02 W01FD=10 RFFFE=00 RFFFF=40"),
    case("brk with sp 01 wraps the stack and keeps d", "both", dict(pc=0x2000, s=0x01, p=0x08),
         {0x2000: 0x00, 0xFFFE: 0x00, 0xFFFF: 0x40},
         dict(pc=0x4000, s=0xFE, p=0x1C), {0x0101: 0x20, 0x0100: 0x02, 0x01FF: 0x18},
         "R2000=00 W0101=20 W0100=02 W01FF=18 RFFFE=00 RFFFF=40"),
    case("brk with break detection stops", "cmos", dict(pc=0x2000, p=0x00), {0x2000: 0x00},
         dict(pc=0x2002, p=0x14), {}, "R2000=00", {"break_detect": True},
         {"step_mode": True, "stop_requested": False, "continue_after_brk": False}),
    case("brk with break detection ends the run", "nmos", dict(pc=0x2000, p=0x00), {0x2000: 0x00},
         dict(pc=0x2002, p=0x14), {}, "R2000=00", {"break_detect": True},
         {"step_mode": False, "stop_requested": True, "continue_after_brk": False}),
    case("brk with continue after brk interrupts once", "both", dict(pc=0x2000, p=0x00),
         {0x2000: 0x00, 0xFFFE: 0x00, 0xFFFF: 0x40},
         dict(pc=0x4000, s=0xFC, p=0x14), {0x01FF: 0x20, 0x01FE: 0x02, 0x01FD: 0x10},
         "R2000=00 W01FF=20 W01FE=02 W01FD=10 RFFFE=00 RFFFF=40",
         {"break_detect": True, "continue_after_brk": True},
         {"step_mode": False, "stop_requested": False, "continue_after_brk": False}),
    case("rti after brk leaves b set", "both", dict(pc=0x4000, s=0xFC, p=0x14),
         {0x4000: 0x40, 0x01FD: 0x10, 0x01FE: 0x02, 0x01FF: 0x20},
         dict(pc=0x2002, s=0xFF, p=0x10), {}, "R4000=40 R01FD=10 R01FE=02 R01FF=20"),
    # invalid opcodes
    case("cb is invalid", "cmos", dict(a=0x12, p=0x24), {0x1000: 0xCB, 0x1001: 0xEA},
         dict(pc=0x1001), {}, "R1000=CB", invalid=True),
    case("db is invalid", "cmos", {}, {0x1000: 0xDB}, dict(pc=0x1001), {}, "R1000=DB", invalid=True),
    case("bra is invalid on the nmos part", "nmos", {}, {0x1000: 0x80, 0x1001: 0x10}, dict(pc=0x1001), {},
         "R1000=80", invalid=True),
    case("stz is invalid on the nmos part", "nmos", {}, {0x1000: 0x9C, 0x1001: 0x00, 0x1002: 0x20},
         dict(pc=0x1001), {}, "R1000=9C", invalid=True),
]


def parse_cycles(text):
    cycles = []
    for item in text.split():
        address, value = item[1:].split("=")
        cycles.append([int(address, 16), int(value, 16), "read" if item[0] == "R" else "write"])
    return cycles


def hand_vectors(nmos):
    vectors = []
    for c in CASES:
        if c["cpus"] == ("cmos" if nmos else "nmos"):
            continue
        final_regs = dict(c["regs"], **c["changes"])
        final_ram = {**c["ram"], **c["ram_changes"]}
        initial = dict(c["regs"], ram=ram_list(c["ram"]))
        if c["rc"]:
            initial["run_control"] = c["rc"]
        final = dict(final_regs, ram=ram_list(final_ram), invalid_opcode=c["invalid"])
        if c["rc_after"]:
            final["run_control"] = c["rc_after"]
        vector = {"name": c["name"], "initial": initial, "final": final, "cycles": parse_cycles(c["cycles"])}

        # The model must agree with the hand-written expectation.
        model = Model(nmos, c["regs"], c["ram"], c["rc"])
        model.step()
        problems = []
        if model.registers() != final_regs:
            problems.append("registers %s, expected %s" % (model.registers(), final_regs))
        if {a: model.mem[a] for a in final_ram} != final_ram or set(model.mem) - set(final_ram):
            problems.append("memory %s, expected %s" % (model.mem, final_ram))
        if model.cycles != vector["cycles"]:
            problems.append("cycles %s, expected %s" % (model.cycles, vector["cycles"]))
        if model.invalid != c["invalid"]:
            problems.append("invalid %s" % model.invalid)
        for key, value in (c["rc_after"] or {}).items():
            if model.rc[key] != value:
                problems.append("run_control %s = %s" % (key, model.rc[key]))
        if problems:
            sys.exit("%s (%s): %s" % (c["name"], "nmos" if nmos else "cmos", "; ".join(problems)))
        vectors.append(vector)
    return vectors


def write(path, vectors):
    with open(path, "w") as f:
        f.write("[\n")
        f.write(",\n".join(json.dumps(v, separators=(",", ":")) for v in vectors))
        f.write("\n]\n")


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "vectors")
    os.makedirs(out, exist_ok=True)
    for name, nmos, seed in (("r65c02", False, 6502), ("nmos6502", True, 6510)):
        write(os.path.join(out, name + "_cases.json"), hand_vectors(nmos))
        write(os.path.join(out, name + "_opcodes.json"), random_vectors(nmos, seed))
    write(os.path.join(out, "decimal.json"), decimal_vectors())


if __name__ == "__main__":
    main()
