#!/bin/bash
# The benchmark harness behind `make bench`: vandor and vandor8 against sim65
# on one CPU-bound workload, the boot to the Atom BASIC prompt, and plex
# against 64tass and ca65 on one generated source (checking that all three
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
for program in vandor vandor8 plex workload_count; do
    [ -x "$BIN/$program" ] || { echo "bench: $BIN/$program is missing; build first"; exit 1; }
done

now_ns() { date +%s%N; }
# best_ns COMMAND...: the shortest wall time of RUNS runs, in nanoseconds.
best_ns() {
    local best=0 t0 t1 i
    for ((i = 0; i < RUNS; i++)); do
        t0=$(now_ns); "$@" >/dev/null 2>&1; t1=$(now_ns)
        if [ $best = 0 ] || [ $((t1 - t0)) -lt $best ]; then best=$((t1 - t0)); fi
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
sim65 workload.sim; status=$?
[ $status = $((16#${crc:2:2})) ] || fail "sim65 ended with $status, expected $((16#${crc:2:2}))"
ns[sim65]=$(best_ns sim65 workload.sim)

per() { awk -v t="$1" -v n="$instructions" 'BEGIN { printf "%.2f", t / n }'; }
echo "CPU workload: $instructions instructions (CRC $crc), best of $RUNS runs"
row "sim65 (cc65), ns per instruction" "$(per ${ns[sim65]})" "1.00"
row "vandor --script, ns per instruction" "$(per ${ns[vandor]})" "$(ratio ${ns[sim65]} ${ns[vandor]}) x sim65"
row "vandor8 --script, ns per instruction" "$(per ${ns[vandor8]})" "$(ratio ${ns[sim65]} ${ns[vandor8]}) x sim65, $(ratio ${ns[vandor8]} ${ns[vandor]}) x vandor time"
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

# --- plex against 64tass and ca65 ---------------------------------------------
python3 "$HERE/gen_sources.py" . || exit 1
lines=$(wc -l < source_plex.asm)
cat > ca65.cfg <<CFG
MEMORY { RAM: file = %O, start = \$1000, size = \$F000; }
SEGMENTS { CODE: load = RAM, type = rw; }
CFG
run_plex() { "$BIN/plex" -65 source_plex.asm plex.hex plex.lst; }
run_64tass() { 64tass --quiet --intel-hex -o tass.hex -L tass.lst source_tass.s; }
run_ca65() { ca65 -l ca65.lst -o ca65.o source_ca65.s && ld65 -C ca65.cfg -o ca65.bin ca65.o; }
run_plex >/dev/null || fail "plex reported errors"
run_64tass >/dev/null || fail "64tass reported errors"
run_ca65 >/dev/null || fail "ca65 reported errors"
d_plex=$(python3 "$HERE/hex_image.py" plex.hex)
d_tass=$(python3 "$HERE/hex_image.py" tass.hex)
d_ca65=$(python3 "$HERE/hex_image.py" ca65.bin 1000)
if [ "$d_plex" = "$d_tass" ] && [ "$d_plex" = "$d_ca65" ]; then
    same="same bytes ($d_plex)"
else
    fail "object files differ: plex $d_plex, 64tass $d_tass, ca65 $d_ca65"
    same="DIFFERENT bytes"
fi
# A run takes milliseconds: the best of ten at least evens out the noise.
saved_runs=$RUNS; [ $RUNS -lt 10 ] && RUNS=10
for a in plex 64tass ca65; do ns[$a]=$(best_ns run_$a); done
RUNS=$saved_runs
lps() { awk -v t="$1" -v n="$lines" 'BEGIN { printf "%.2f", n / (t / 1e9) / 1e6 }'; }
row "plex, million lines/s (listing, Intel hex)" "$(lps ${ns[plex]})" "$(ratio ${ns[64tass]} ${ns[plex]}) x 64tass speed"
row "64tass, million lines/s (listing, Intel hex)" "$(lps ${ns[64tass]})" "1.00"
row "ca65 + ld65, million lines/s (listing, binary)" "$(lps ${ns[ca65]})" "$(ratio ${ns[64tass]} ${ns[ca65]}) x 64tass speed"
row "plex resident memory, KB" "$(resident_kb "$BIN/plex" -65 source_plex.asm plex.hex plex.lst)" "goal < 16384"
echo "Assembler source: $lines lines, $(grep -c '^[a-zA-Z]' source_plex.asm) labels; $same"

echo
printf '| %-48s | %10s | %s |\n' "measure" "figure" "against"
printf '|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..50})" "$(printf -- '-%.0s' {1..12})" "---------"
printf '%s\n' "${rows[@]}"
echo
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
[ $failures = 0 ] || { echo "bench: $failures check(s) failed"; exit 1; }
