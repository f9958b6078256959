#!/usr/bin/env python3
"""Writes one generated 6502 program in three notations: plex (the Atom's),
64tass and ca65.  The program is the same in all three, instruction for
instruction, so the three object files must hold the same bytes.

usage: gen_sources.py DIR [BLOCKS] [--name NAME] [--copies N]
                      [--macros DEFINED,USED] [--extra-labels N]

  BLOCKS          blocks of 32 lines (default 1875: 60,000 lines, 1,900
                  labels, about 54 KB of code from 1000)
  --name NAME     files NAME_plex.asm, NAME_tass.s, NAME_ca65.s (default
                  "source")
  --copies N      the blocks N times over, each copy from 1000 again, so the
                  source grows without more labels or more than 64 KB of
                  code: the labels stand in the first copy only, and the
                  later copies have the same instruction sizes line for line
                  (other operations and values), so every label fits them
                  too.  No ca65 file: its .org does not go back.
  --macros D,U    D macro definitions at the top, of which U are used in
                  place of some immediate instructions; also writes the same
                  program as NAME_used_plex.asm with the unused definitions
                  as comment lines, and as NAME_flat_plex.asm with the uses
                  written out and every definition a comment line, so that
                  they differ only in the macros
  --extra-labels N  N more labels, on an instruction of each of the first N
                  blocks

The plain source (no options) is the same as ever: the options draw their
random numbers from generators of their own."""
import random
import sys

IMPLIED = ["NOP", "INX", "INY", "DEX", "DEY", "TAX", "TAY", "TXA", "TYA",
           "CLC", "SEC", "CLD", "PHA", "PLA", "RTS"]
IMMEDIATE = ["LDA", "LDX", "LDY", "CMP", "AND", "ORA", "EOR", "ADC", "SBC"]
BRANCHES = ["BNE", "BEQ", "BCC", "BCS", "BPL", "BMI"]
ABSOLUTE = [("JSR", ""), ("LDA", ",X"), ("STA", ",Y"), ("INC", ""), ("JMP", ""), ("LDY", ",X")]
WORDS = "loop count table index pointer value buffer result carry flag next done".split()


def parse(argv):
    settings = {"dir": None, "blocks": 1875, "name": "source", "copies": 1, "macros": None, "extra_labels": 0}
    rest = list(argv)
    positional = []
    while rest:
        word = rest.pop(0)
        if word == "--name":
            settings["name"] = rest.pop(0)
        elif word == "--copies":
            settings["copies"] = int(rest.pop(0))
        elif word == "--macros":
            defined, used = rest.pop(0).split(",")
            settings["macros"] = (int(defined), int(used))
        elif word == "--extra-labels":
            settings["extra_labels"] = int(rest.pop(0))
        else:
            positional.append(word)
    if not positional:
        sys.exit(__doc__)
    settings["dir"] = positional[0]
    if len(positional) > 1:
        settings["blocks"] = int(positional[1])
    return settings


def make_macros(defined, used):
    """Macros of one immediate instruction each: every other one takes its
    value as a parameter, the rest have it in the body.  Returns the list of
    (name, mnemonic, value or None) and the indices of those used."""
    rng = random.Random(65)
    macros = []
    for i in range(defined):
        op = rng.choice(IMMEDIATE)
        value = None if i % 2 else rng.randrange(256)
        macros.append(("mac_%03d" % i, op, value))
    return macros, sorted(rng.sample(range(defined), used))


def main():
    s = parse(sys.argv[1:])
    blocks = s["blocks"]
    rng = random.Random(6502)
    names = ["%s_%04d" % (WORDS[i % len(WORDS)], i) for i in range(blocks)]
    extra = ["K%04d" % i for i in range(25)]   # constants, defined with '='
    macros, used = make_macros(*s["macros"]) if s["macros"] else ([], [])
    use_rng = random.Random(6510)
    plex, tass, ca, flat, used_only = [], [], [], [], []

    def line(p, t, c, f=None, u=None):
        plex.append(p)
        tass.append(t)
        ca.append(c)
        flat.append(p if f is None else f)
        used_only.append(p if u is None else u)

    line("\\ generated benchmark source", "; generated benchmark source", "; generated benchmark source")
    for i, name in enumerate(extra):
        value = rng.randrange(256)
        line("%s = #%02X" % (name, value), "%s = $%02x" % (name, value), "%s = $%02x" % (name, value))
    used_set = set(used)
    for i, (name, op, value) in enumerate(macros):
        comment = "\\ macro %s" % name
        unused = None if i in used_set else comment
        if value is None:
            line("#DEFINE %s(val) %s @val" % (name, op),
                 "%s .macro\n        %s #\\1\n        .endm" % (name, op.lower()),
                 ".macro %s val\n        %s #val\n.endmacro" % (name, op.lower()),
                 comment, unused)
        else:
            line("#DEFINE %s %s @#%02X" % (name, op, value),
                 "%s .macro\n        %s #$%02x\n        .endm" % (name, op.lower(), value),
                 ".macro %s\n        %s #$%02x\n.endmacro" % (name, op.lower(), value),
                 comment, unused)

    def immediate(op, v):
        line(" %s @#%02X" % (op, v), "        %s #$%02x" % (op.lower(), v), "        %s #$%02x" % (op.lower(), v))

    def block(b, name, kinds, labelled):
        if labelled:
            line("%s NOP" % name, "%s nop" % name, "%s: nop" % name)
        else:
            line(" NOP", "        nop", "        nop")
        extra_label = "lbl_%04d" % b if labelled and b < s["extra_labels"] else None
        for kind in kinds:
            if kind == "c":
                text = "%s %d" % (rng.choice(WORDS), rng.randrange(100000))
                line("\\ " + text, "; " + text, "; " + text)
            elif kind == "i":
                op = rng.choice(IMPLIED)
                if extra_label:
                    line("%s %s" % (extra_label, op), "%s %s" % (extra_label, op.lower()),
                         "%s: %s" % (extra_label, op.lower()))
                    extra_label = None
                else:
                    line(" " + op, "        " + op.lower(), "        " + op.lower())
            elif kind == "m":
                op = rng.choice(IMMEDIATE)
                if rng.randrange(4) == 0:
                    k = rng.choice(extra)
                    line(" %s @%s" % (op, k), "        %s #%s" % (op.lower(), k), "        %s #%s" % (op.lower(), k))
                else:
                    v = rng.randrange(256)
                    if used and use_rng.randrange(3) == 0:
                        name_m, op_m, value_m = macros[use_rng.choice(used)]
                        if value_m is None:
                            line(" %s(#%02X)" % (name_m, v), "        #%s $%02x" % (name_m, v),
                                 "        %s $%02x" % (name_m, v), " %s @#%02X" % (op_m, v))
                        else:
                            line(" " + name_m, "        #" + name_m, "        " + name_m,
                                 " %s @#%02X" % (op_m, value_m))
                    else:
                        immediate(op, v)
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

    line(" .ORG #1000", "* = $1000", ".org $1000")
    layout = []
    for b, name in enumerate(names):
        kinds = ["c"] * 12 + ["i"] * 11 + ["m"] * 4 + ["b"] + ["a"] * 2 + ["t"]
        rng.shuffle(kinds)
        layout.append(kinds)
        block(b, name, kinds, True)
    for _ in range(1, s["copies"]):
        line(" .ORG #1000", "* = $1000", ".org $1000")
        for b, name in enumerate(names):
            block(b, name, layout[b], False)
    line(" .END", "", "")
    outputs = [("plex.asm", plex), ("tass.s", tass)]
    if s["copies"] == 1:
        outputs.append(("ca65.s", ca))
    if macros:
        outputs.append(("flat_plex.asm", flat))
        outputs.append(("used_plex.asm", used_only))
    for suffix, lines in outputs:
        with open("%s/%s_%s" % (s["dir"], s["name"], suffix), "w") as f:
            f.write("\n".join(lines) + "\n")


main()
