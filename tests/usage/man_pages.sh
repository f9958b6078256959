#!/bin/bash
# The manual pages: each renders without a groff warning, and names every
# option that its program's --help lists.
# Usage: man_pages.sh SOURCE_DIR BIN_DIR
set -uo pipefail
source=$1 bin=$2 failed=0
for program in vandor vandor8 plex filepick; do
    page=$source/man/$program.1
    warnings=$(groff -man -ww -z "$page" 2>&1)
    if [ -n "$warnings" ]; then echo "$page: $warnings"; failed=1; fi
    text=$(groff -man -rHY=0 -Tascii -P-cbou "$page" 2>/dev/null | tr -s ' \n' ' ')
    # Options as --help writes them at the start of its lines: "  -x" or "  --word".
    for option in $(DISPLAY= WAYLAND_DISPLAY= "$bin/$program" --help </dev/null 2>/dev/null |
                    grep -oE '^  +--?[a-z0-9-]+' | tr -d ' ' | sort -u); do
        case " $text " in
            *"$option"*) ;;
            *) echo "$page does not name $option"; failed=1 ;;
        esac
    done
done
exit $failed
