#!/bin/bash
# The installed package at work outside the source tree: plex assembles with
# its installed table, vandor runs a headless script on its installed
# profiles and boot ROM, from a scratch directory with an empty home.
# Usage: packaging/deb_smoke.sh [BINDIR]   (default /usr/bin)
set -euo pipefail
bin=${1:-/usr/bin}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
export HOME=$scratch XDG_CONFIG_HOME=
unset PLEXTABS PLEXOPTS

printf ' .ORG #2900\nSTART LDA @#41\n JSR #FFF4\n RTS\n .END\n' > hello.asm
"$bin/plex" -65 -b hello.asm hello.bin hello.lst >/dev/null
cmp <(head -c 6 hello.bin) <(printf '\xa9\x41\x20\xf4\xff\x60') || { echo "deb smoke: plex assembled wrong bytes" >&2; exit 1; }

printf 'wait 1000000\natom atom.txt\nquit\n' > run.txt
"$bin/vandor" --script=run.txt
grep -q "VANDOR BOOT ROM" atom.txt || { echo "deb smoke: vandor did not boot its installed ROM" >&2; cat atom.txt >&2; exit 1; }
"$bin/vandor8" --script=run.txt
grep -q "VANDOR BOOT ROM" atom.txt || { echo "deb smoke: vandor8 did not boot its installed ROM" >&2; exit 1; }
"$bin/filepick" --help >/dev/null
# The window module from lib/vandor: a window opens and runs until stopped.
if command -v xvfb-run >/dev/null; then
    timeout -k 2 4 xvfb-run -a "$bin/vandor" >window.out 2>&1 || true
    if grep -q "window module" window.out; then
        echo "deb smoke: vandor found no window module" >&2; cat window.out >&2; exit 1
    fi
fi
echo "deb smoke: installed programs work"
