#!/usr/bin/env python3
"""Writes one generated 6502 program in three notations: plex (the Atom's),
64tass and ca65.  The program is the same in all three, instruction for
instruction, so the three object files must hold the same bytes.

usage: gen_sources.py DIR [BLOCKS]   (default 1875 blocks of 32 lines:
60,000 lines, 1,900 labels, about 54 KB of code from 1000)"""
import random
import sys

IMPLIED = ["NOP", "INX", "INY", "DEX", "DEY", "TAX", "TAY", "TXA", "TYA",
           "CLC", "SEC", "CLD", "PHA", "PLA", "RTS"]
IMMEDIATE = ["LDA", "LDX", "LDY", "CMP", "AND", "ORA", "EOR", "ADC", "SBC"]
BRANCHES = ["BNE", "BEQ", "BCC", "BCS", "BPL", "BMI"]
ABSOLUTE = [("JSR", ""), ("LDA", ",X"), ("STA", ",Y"), ("INC", ""), ("JMP", ""), ("LDY", ",X")]
WORDS = "loop count table index pointer value buffer result carry flag next done".split()


def main():
    out_dir = sys.argv[1]
    blocks = int(sys.argv[2]) if len(sys.argv) > 2 else 1875
    rng = random.Random(6502)
    names = ["%s_%04d" % (WORDS[i % len(WORDS)], i) for i in range(blocks)]
    extra = ["K%04d" % i for i in range(25)]   # constants, defined with '='
    plex, tass, ca = [], [], []

    def line(p, t, c):
        plex.append(p)
        tass.append(t)
        ca.append(c)

    line("\\ generated benchmark source", "; generated benchmark source", "; generated benchmark source")
    for i, name in enumerate(extra):
        value = rng.randrange(256)
        line("%s = #%02X" % (name, value), "%s = $%02x" % (name, value), "%s = $%02x" % (name, value))
    line(" .ORG #1000", "* = $1000", ".org $1000")
    for b, name in enumerate(names):
        line("%s NOP" % name, "%s nop" % name, "%s: nop" % name)
        kinds = ["c"] * 12 + ["i"] * 11 + ["m"] * 4 + ["b"] + ["a"] * 2 + ["t"]
        rng.shuffle(kinds)
        for kind in kinds:
            if kind == "c":
                text = "%s %d" % (rng.choice(WORDS), rng.randrange(100000))
                line("\\ " + text, "; " + text, "; " + text)
            elif kind == "i":
                op = rng.choice(IMPLIED)
                line(" " + op, "        " + op.lower(), "        " + op.lower())
            elif kind == "m":
                op = rng.choice(IMMEDIATE)
                if rng.randrange(4) == 0:
                    k = rng.choice(extra)
                    line(" %s @%s" % (op, k), "        %s #%s" % (op.lower(), k), "        %s #%s" % (op.lower(), k))
                else:
                    v = rng.randrange(256)
                    line(" %s @#%02X" % (op, v), "        %s #$%02x" % (op.lower(), v),
                         "        %s #$%02x" % (op.lower(), v))
            elif kind == "b":
                target = name if b + 1 == blocks or rng.randrange(2) else names[b + 1]
                op = rng.choice(BRANCHES)
                line(" %s %s" % (op, target), "        %s %s" % (op.lower(), target),
                     "        %s %s" % (op.lower(), target))
            elif kind == "a":
                op, index = rng.choice(ABSOLUTE)
                target = rng.choice(names)
                line(" %s %s%s" % (op, target, index), "        %s %s%s" % (op.lower(), target, index.lower()),
                     "        %s %s%s" % (op.lower(), target, index.lower()))
            else:
                v = [rng.randrange(256) for _ in range(2)]
                line(" LDA @#%02X \\ %s" % (v[0], rng.choice(WORDS)), "        lda #$%02x ; %s" % (v[0], rng.choice(WORDS)),
                     "        lda #$%02x ; %s" % (v[0], rng.choice(WORDS)))
    line(" .END", "", "")
    for suffix, lines in (("plex.asm", plex), ("tass.s", tass), ("ca65.s", ca)):
        with open("%s/source_%s" % (out_dir, suffix), "w") as f:
            f.write("\n".join(lines) + "\n")


main()
