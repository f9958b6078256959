#!/bin/bash
# The benchmark harness behind `make bench`: vandor and vandor8 against sim65
# and a minimal flat-array interpreter (bench/flat_interpreter.cpp) on one
# CPU-bound workload, in both machine models, the boot to the Atom BASIC
# prompt, and plex against 64tass (and ca65) on generated sources of 6,000
# to 600,000 lines, with many macros and with many labels (checking that all
# give the same bytes).  Prints a table; figures are the best of RUNS runs.
#
# usage: bench/run_bench.sh [BUILD_DIR [ROMS_DIR]]
#   BUILD_DIR defaults to build; ROMS_DIR to $ROMS_DIR, else the tree's roms/
#   when the Atom's kernel is there, else ../shared/roms beside the tree.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
ROMS=${2:-${ROMS_DIR:-}}
if [ -z "$ROMS" ]; then
    ROMS=$ROOT/../shared/roms
    [ -e "$ROOT/roms/akernel.rom" ] && ROMS=$ROOT/roms
fi
RUNS=${RUNS:-3}
BIN=$BUILD/bin
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1

for tool in cl65 sim65 64tass ca65 ld65 python3; do
    command -v $tool >/dev/null || { echo "bench: $tool is missing (make bench installs it)"; exit 1; }
done
for program in vandor vandor8 plex workload_count flat_interpreter; do
    [ -x "$BIN/$program" ] || { echo "bench: $BIN/$program is missing; build first"; exit 1; }
done

# The shell's own clock (microseconds), so that no process is started
# between the two readings but the one measured.
now_ns() { echo $((${EPOCHREALTIME/./} * 1000)); }
# once_ns COMMAND...: the wall time of one run, in nanoseconds, into took.
once_ns() {
    local t0=${EPOCHREALTIME/./}
    "$@" >/dev/null 2>&1
    local t1=${EPOCHREALTIME/./}
    took=$(((t1 - t0) * 1000))
}
# best_ns COMMAND...: the shortest wall time of RUNS runs, in nanoseconds.
best_ns() {
    local best=0 i
    for ((i = 0; i < RUNS; i++)); do
        once_ns "$@"
        if [ $best = 0 ] || [ $took -lt $best ]; then best=$took; fi
    done
    echo $best
}
resident_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
failures=0
fail() { echo "bench: $*"; failures=$((failures + 1)); }
rows=()
row() { rows+=("$(printf '| %-48s | %10s | %s |' "$1" "$2" "$3")"); }

# --- the CPU-bound workload -------------------------------------------------
# (ca65 and ld65 apart, so that no object file lands beside the source)
ca65 -t sim6502 -o workload_sim.o "$HERE/workload.s" && ld65 -t sim6502 -o workload.sim workload_sim.o sim6502.lib || exit 1
ca65 -D VANDOR -o workload_vandor.o "$HERE/workload.s" && ld65 -C "$HERE/vandor.cfg" -o workload.bin workload_vandor.o || exit 1
read -r instructions crc < <("$BIN/workload_count" workload.bin 0200)
cat > VANDOR.INI <<INI
[BENCH]
ALTBOOT = 0200
ADDRESS = 0200
LOADBIN = workload.bin

[BOOT]
ADDRESS = F000
LOADBIN = $ROMS/akernel.rom
ADDRESS = C000
LOADBIN = $ROMS/abasic.rom
ADDRESS = D000
LOADBIN = $ROMS/afloat.rom
INI
printf 'wait %s\nmem F2 2 result.bin\nquit\n' "$instructions" > workload.scr

declare -A ns
for program in vandor vandor8; do
    rm -f result.bin
    "$BIN/$program" --script=workload.scr BENCH >/dev/null 2>&1
    got=$(od -An -tx1 result.bin 2>/dev/null | awk '{ printf "%s%s", toupper($2), toupper($1) }')
    [ "$got" = "$crc" ] || fail "$program computed CRC ${got:-nothing}, expected $crc"
    ns[$program]=$(best_ns "$BIN/$program" --script=workload.scr BENCH)
done
# The same run with ten execution breakpoints set (on addresses the workload
# never reaches) and with ten write watchpoints (on a page it never writes):
# the debugger's cost once it is armed.  Without any, the figures above are
# the loop as it is.
{ for i in 0 1 2 3 4 5 6 7 8 9; do echo "break 900$i"; done
  printf 'wait %s\nmem F2 2 result.bin\nquit\n' "$instructions"; } > breaks.scr
{ for i in 0 1 2 3 4 5 6 7 8 9; do echo "watch w 7F0$i"; done
  printf 'wait %s\nmem F2 2 result.bin\nquit\n' "$instructions"; } > watches.scr
for kind in breaks watches; do
    rm -f result.bin
    "$BIN/vandor" --script=$kind.scr BENCH >/dev/null 2>&1
    got=$(od -An -tx1 result.bin 2>/dev/null | awk '{ printf "%s%s", toupper($2), toupper($1) }')
    [ "$got" = "$crc" ] || fail "vandor with ten $kind computed CRC ${got:-nothing}, expected $crc"
    ns[$kind]=$(best_ns "$BIN/vandor" --script=$kind.scr BENCH)
done
# The atom machine model (cycle counting, chip-exact flags), where the
# build has the option.
atom_model=no
if "$BIN/vandor" --help 2>&1 | grep -q -- '--machine'; then
    atom_model=yes
    for program in vandor vandor8; do
        rm -f result.bin
        "$BIN/$program" --machine=atom --script=workload.scr BENCH >/dev/null 2>&1
        got=$(od -An -tx1 result.bin 2>/dev/null | awk '{ printf "%s%s", toupper($2), toupper($1) }')
        [ "$got" = "$crc" ] || fail "$program --machine=atom computed CRC ${got:-nothing}, expected $crc"
        ns[${program}_atom]=$(best_ns "$BIN/$program" --machine=atom --script=workload.scr BENCH)
    done
fi
flat=$("$BIN/flat_interpreter" workload.bin 0200)
[ "$flat" = "$instructions $crc" ] || fail "flat_interpreter gave '$flat', expected '$instructions $crc'"
ns[flat]=$(best_ns "$BIN/flat_interpreter" workload.bin 0200)
sim65 workload.sim; status=$?
[ $status = $((16#${crc:2:2})) ] || fail "sim65 ended with $status, expected $((16#${crc:2:2}))"
ns[sim65]=$(best_ns sim65 workload.sim)

per() { awk -v t="$1" -v n="$instructions" 'BEGIN { printf "%.2f", t / n }'; }
echo "CPU workload: $instructions instructions (CRC $crc), best of $RUNS runs"
row "sim65 (cc65), ns per instruction" "$(per ${ns[sim65]})" "1.00"
row "flat interpreter (minimal switch), ns per instr." "$(per ${ns[flat]})" "$(ratio ${ns[sim65]} ${ns[flat]}) x sim65"
row "vandor --script, ns per instruction" "$(per ${ns[vandor]})" "$(ratio ${ns[sim65]} ${ns[vandor]}) x sim65, $(ratio ${ns[flat]} ${ns[vandor]}) x flat speed"
row "vandor8 --script, ns per instruction" "$(per ${ns[vandor8]})" "$(ratio ${ns[flat]} ${ns[vandor8]}) x flat speed, $(ratio ${ns[vandor8]} ${ns[vandor]}) x vandor time"
if [ $atom_model = yes ]; then
    row "vandor --machine=atom, ns per instruction" "$(per ${ns[vandor_atom]})" "$(ratio ${ns[vandor_atom]} ${ns[vandor]}) x classic time, goal <= 1.15"
    row "vandor8 --machine=atom, ns per instruction" "$(per ${ns[vandor8_atom]})" "$(ratio ${ns[vandor8_atom]} ${ns[vandor8]}) x classic time, goal <= 1.15"
fi
row "vandor, ten breakpoints set, ns per instruction" "$(per ${ns[breaks]})" "$(ratio ${ns[breaks]} ${ns[vandor]}) x vandor time"
row "vandor, ten write watchpoints set, ns per instruction" "$(per ${ns[watches]})" "$(ratio ${ns[watches]} ${ns[vandor]}) x vandor time"
row "vandor resident memory on the workload, KB" "$(resident_kb "$BIN/vandor" --script=workload.scr BENCH)" "goal < 32768"

# --- boot to the BASIC prompt -------------------------------------------------
# 2,872 instructions take the Atom's kernel from reset to the prompt; the
# script waits a few more and checks the screen.
if [ -r "$ROMS/akernel.rom" ] && [ -r "$ROMS/abasic.rom" ] && [ -r "$ROMS/afloat.rom" ]; then
    printf 'wait 3000\natom boot.txt\nquit\n' > boot.scr
    rm -f boot.txt
    "$BIN/vandor" --script=boot.scr BOOT >/dev/null 2>&1
    if head -1 boot.txt 2>/dev/null | grep -q '^ACORN ATOM' && sed -n 3p boot.txt | grep -q '^>'; then
        t=$(best_ns "$BIN/vandor" --script=boot.scr BOOT)
        row "vandor reset to BASIC prompt, whole process, ms" "$(awk -v t=$t 'BEGIN { printf "%.1f", t / 1e6 }')" "goal < 20"
        t=$(best_ns "$BIN/vandor8" --script=boot.scr BOOT)
        row "vandor8 reset to BASIC prompt, whole process, ms" "$(awk -v t=$t 'BEGIN { printf "%.1f", t / 1e6 }')" ""
    else
        fail "the boot did not reach the BASIC prompt"
    fi
else
    echo "bench: no Atom ROMs in $ROMS; boot time skipped"
fi

# --- the host's load: idle and busy, paced, headless and in the window --------
. "$HERE/host_load.sh"

# --- plex against 64tass and ca65 ---------------------------------------------
# Generated sources (bench/gen_sources.py): the same mix in 6,012, 60,028
# and 600,037 lines; the 60,028 lines with 999 macro definitions of which
# 150 are used, its twin with only the 150 defined and the one with the
# uses written out (no macros); and 1,990 labels.
# plex writes Intel hex and a listing, 64tass --intel-hex and a listing,
# and the two must give the same bytes (the 60,028 lines also ca65 and
# ld65, a listing and a binary).  PLEX=path measures another plex.
PLEX=${PLEX:-$BIN/plex}
gen() { python3 "$HERE/gen_sources.py" . "$@" || exit 1; }
gen
gen 187 --name small
gen --name long --copies 10
gen --name macros --macros 999,150
gen --name labels --extra-labels 90
cat > ca65.cfg <<CFG
MEMORY { RAM: file = %O, start = \$1000, size = \$F000; }
SEGMENTS { CODE: load = RAM, type = rw; }
CFG
run_plex() { "$PLEX" -65 "$1_plex.asm" "$1.hex" "$1.lst"; }
run_64tass() { 64tass --quiet --intel-hex -o "$1_tass.hex" -L "$1_tass.lst" "$1_tass.s"; }
# pair_with_64tass NAME, pair_plex NAME_A NAME_B: interleaved runs through
# bench/pair_time.py; the shortest wall and processor times of each, in
# nanoseconds, into wall_a cpu_a wall_b cpu_b.
pair_with_64tass() {
    read -r wall_a cpu_a wall_b cpu_b < <(python3 "$HERE/pair_time.py" $RUNS \
        "$PLEX" -65 "$1_plex.asm" "$1.hex" "$1.lst" -- \
        64tass --quiet --intel-hex -o "$1_tass.hex" -L "$1_tass.lst" "$1_tass.s")
}
pair_plex() {
    read -r wall_a cpu_a wall_b cpu_b < <(python3 "$HERE/pair_time.py" $RUNS \
        "$PLEX" -65 "$1_plex.asm" "$1.hex" "$1.lst" -- "$PLEX" -65 "$2_plex.asm" "$2.hex" "$2.lst")
}
run_ca65() { ca65 -l ca65.lst -o ca65.o source_ca65.s && ld65 -C ca65.cfg -o ca65.bin ca65.o; }
digest() { python3 "$HERE/hex_image.py" "$@"; }
inputs="small source long macros labels"
declare -A lines_of plex_ns tass_ns
most_kb=0
for name in $inputs macros_used macros_flat; do
    lines_of[$name]=$(wc -l < "${name}_plex.asm")
    run_plex $name > "$name.out" 2>&1 || fail "plex reported errors on ${name}_plex.asm: $(grep -m1 '^plex: ' "$name.out")"
    kb=$(resident_kb "$PLEX" -65 "${name}_plex.asm" "$name.hex" "$name.lst")
    [ "${kb:-0}" -gt $most_kb ] && most_kb=$kb
    tass=${name%_used}; tass=${tass%_flat}
    [ $name = $tass ] && { run_64tass $tass >/dev/null 2>&1 || fail "64tass reported errors on ${tass}_tass.s"; }
    d_plex=$(digest "$name.hex") d_tass=$(digest "${tass}_tass.hex")
    [ "$d_plex" = "$d_tass" ] || fail "object files of $name differ: plex $d_plex, 64tass $d_tass"
done
run_ca65 >/dev/null 2>&1 || fail "ca65 reported errors"
d_ca65=$(digest ca65.bin 1000) d_plex=$(digest source.hex)
[ "$d_plex" = "$d_ca65" ] || fail "object files differ: plex $d_plex, ca65 $d_ca65"
# A run takes milliseconds: the best of fifteen at least evens out the
# noise of a shared machine.
saved_runs=$RUNS; [ $RUNS -lt 15 ] && RUNS=15
declare -A plex_cpu tass_cpu
for name in $inputs; do
    pair_with_64tass $name
    plex_ns[$name]=$wall_a tass_ns[$name]=$wall_b plex_cpu[$name]=$cpu_a tass_cpu[$name]=$cpu_b
done
pair_plex macros macros_used
macro_ns=$wall_a used_ns=$wall_b
pair_plex macros macros_flat
macro2_ns=$wall_a flat_ns=$wall_b
ca65_ns=$(best_ns run_ca65)
RUNS=$saved_runs
lps() { awk -v t="$1" -v n="$2" 'BEGIN { printf "%.2f", n / (t / 1e9) / 1e6 }'; }
describe() {
    case $1 in
    small) echo "6,012 lines" ;;
    source) echo "60,028 lines" ;;
    long) echo "600,037 lines" ;;
    macros) echo "999 macros (150 used)" ;;
    labels) echo "1,990 labels" ;;
    esac
}
for name in $inputs; do
    n=${lines_of[$name]}
    row "plex, $(describe $name), M lines/s" "$(lps ${plex_ns[$name]} $n)" \
        "$(ratio ${tass_ns[$name]} ${plex_ns[$name]}) x 64tass ($(lps ${tass_ns[$name]} $n)), processor time $(ratio ${tass_cpu[$name]} ${plex_cpu[$name]}) x; $(awk -v t=${plex_ns[$name]} -v n=$n 'BEGIN { printf "%.0f", t / n }') ns/line"
done
row "ca65 + ld65, 60,028 lines, M lines/s (binary)" "$(lps $ca65_ns ${lines_of[source]})" "$(ratio ${tass_ns[source]} $ca65_ns) x 64tass"
percent() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.1f%%", (a / b - 1) * 100 }'; }
row "plex, 999 macros defined against the 150 used" "$(percent $macro_ns $used_ns)" \
    "$(lps $used_ns ${lines_of[macros_used]}) M lines/s with 150"
row "plex, 999 macros against their uses written out" "$(percent $macro2_ns $flat_ns)" \
    "$(lps $flat_ns ${lines_of[macros_flat]}) M lines/s without macros"
row "plex resident memory, most of all sources, KB" "$most_kb" "goal < 16384"
echo "Assembler sources: $(for name in $inputs; do printf '%s %s lines, ' $name ${lines_of[$name]}; done)each giving the same bytes in plex and 64tass"

echo
printf '| %-48s | %10s | %s |\n' "measure" "figure" "against"
printf '|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..50})" "$(printf -- '-%.0s' {1..12})" "---------"
printf '%s\n' "${rows[@]}"
echo
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
[ $failures = 0 ] || { echo "bench: $failures check(s) failed"; exit 1; }
