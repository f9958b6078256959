#!/bin/bash
# Runs the examples of one guide (README.md or docs/*.md), so that the
# guides cannot drift from the programs.  The convention is in README.md
# ("Examples in the guides"): fenced blocks whose info string is `sh` are
# run, in order, in one scratch copy of the tree's small folders, with the
# built programs first on PATH; `sh roms` blocks need the Atom's ROMs; a
# block `<lang> file=NAME` is written to NAME before the blocks after it
# run; an `output` block right after an `sh` block is its exact standard
# output.  Every other block is text and is not run.
# Usage: run_guide_examples.sh SOURCE_DIR BUILD_DIR ROMS_DIR GUIDE plain|roms
# Exit status 0 all ran as shown, 1 an example failed, 77 skipped (no ROMs).
set -uo pipefail
source_dir=$1 build_dir=$2 roms_dir=$3 guide=$4 mode=$5
if [ "$mode" = roms ] && [ ! -f "$roms_dir/akernel.rom" ]; then
    echo "skipped: no Atom ROMs in $roms_dir"
    exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
blocks=$scratch/blocks
mkdir -p "$blocks" "$scratch/home" "$scratch/tree"

# Each block to a numbered file: N.kind (sh, roms, file, output), N.text,
# N.line (where it starts), N.name (for file blocks).
awk -v dir="$blocks" '
    function finish() { close(text) }
    /^```/ {
        if (!inside) {
            info = substr($0, 4); sub(/^[ \t]+/, "", info)
            kind = ""
            if (info == "sh") kind = "sh"
            else if (info == "sh roms") kind = "roms"
            else if (info == "output") kind = "output"
            else if (match(info, /(^| )file=[^ ]+/)) {
                kind = "file"; name = substr(info, RSTART, RLENGTH); sub(/^ ?file=/, "", name)
            }
            inside = 1
            if (kind != "") {
                n++; text = sprintf("%s/%03d.text", dir, n)
                printf "" > text
                printf "%s\n", kind > sprintf("%s/%03d.kind", dir, n); close(sprintf("%s/%03d.kind", dir, n))
                printf "%d\n", NR > sprintf("%s/%03d.line", dir, n); close(sprintf("%s/%03d.line", dir, n))
                if (kind == "file") { printf "%s\n", name > sprintf("%s/%03d.name", dir, n); close(sprintf("%s/%03d.name", dir, n)) }
            }
            next
        }
        inside = 0
        if (kind != "") finish()
        kind = ""
        next
    }
    inside && kind != "" { print > text }
' "$guide"

# The tree as a user has it after `make`: the small folders copied (the
# examples write beside their sources), build/ with links into the build.
tree=$scratch/tree
for folder in editors examples tables atom; do
    [ -d "$source_dir/$folder" ] && cp -r "$source_dir/$folder" "$tree/"
done
cp "$source_dir/VANDOR.INI" "$tree/"
# build/ of its own, its entries linked, so that what an example writes
# there stays in the scratch directory.
mkdir "$tree/build"
for entry in "$build_dir"/*; do ln -s "$entry" "$tree/build/"; done
mkdir -p "$tree/roms"
if [ "$mode" = roms ]; then
    for rom in "$roms_dir"/*.rom; do ln -s "$rom" "$tree/roms/"; done
fi

export PATH=$build_dir/bin:$PATH HOME=$scratch/home
unset XDG_CONFIG_HOME PLEXOPTS PLEXTABS DISPLAY WAYLAND_DISPLAY
cd "$tree"

failed=0 ran=0 skipped=0 previous_output=""
for kind_file in "$blocks"/*.kind; do
    [ -e "$kind_file" ] || break
    n=${kind_file%.kind}
    kind=$(cat "$kind_file") line=$(cat "$n.line")
    case $kind in
    file)
        name=$(cat "$n.name")
        mkdir -p "$(dirname "$name")"
        cp "$n.text" "$name"
        ;;
    sh|roms)
        previous_output=""
        if [ "$kind" = roms ] && [ "$mode" != roms ]; then skipped=$((skipped + 1)); continue; fi
        ran=$((ran + 1))
        timeout 120 bash -e -o pipefail "$n.text" > "$n.stdout" 2> "$n.stderr" </dev/null
        status=$?
        if [ $status -ne 0 ]; then
            echo "$guide:$line: the example ends with status $status:"
            sed 's/^/    /' "$n.text"
            echo "  standard output:"; sed 's/^/    /' "$n.stdout"
            echo "  standard error:"; sed 's/^/    /' "$n.stderr"
            failed=1
        fi
        previous_output=$n.stdout
        ;;
    output)
        if [ -n "$previous_output" ]; then
            if ! diff <(sed 's/[ \t]*$//' "$previous_output") <(sed 's/[ \t]*$//' "$n.text") > "$n.diff"; then
                echo "$guide:$line: the example's output is not as shown (< printed, > shown):"
                sed 's/^/    /' "$n.diff"
                failed=1
            fi
        fi
        previous_output=""
        ;;
    esac
done
echo "$guide: $ran examples run, $skipped left for the run with ROMs"
exit $failed
