#!/bin/sh
# Makes the screenshots of docs/vandor.md with vandor's headless script mode.
# Run from the top of the source tree after `make`; writes docs/screens/*.png.
set -e
top=$(pwd)
bin=$top/build/bin/vandor
examples=$top/build/examples
out=$top/docs/screens
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p build/atom roms
ln -s "$top/build/atom/bootrom.bin" build/atom/bootrom.bin
cp "$top/VANDOR.INI" .

shot() {   # shot NAME SCRIPT-TEXT [WORDS...]
    name=$1; text=$2; shift 2
    printf '%s\nshot %s/%s.png\n' "$text" "$out" "$name" > script.txt
    "$bin" --script=script.txt "$@" > /dev/null 2>&1
}

shot bootrom "wait 200000
type hello, atom!"
shot bootrom-80 "wait 200000
press Ctrl
key T
release Ctrl
wait 100000"
shot bootrom-graphics "wait 200000
press Ctrl
key G
release Ctrl
wait 400000"
shot help-menu "wait 200000
key F1"
shot file-menu "wait 200000
key F2"
shot monitor "wait 200000
key F3
wait 1000
key F6
type r
key Enter
type u f000
key Enter"
shot graphics "wait 3000000" -i "$examples/graphics.hex" DEMO
shot matrix "wait 200000
press LShift
press A
wait 100000" -i "$examples/matrix.hex" DEMO
shot morse "wait 20000000" -i "$examples/morse.hex" DEMO
shot screen80 "wait 300000
type Hello, Atom
wait 100000" -i "$examples/screen80.hex" DEMO
