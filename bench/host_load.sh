# The host's side of `make bench`, sourced by run_bench.sh (its row, fail,
# best_ns and $BIN, $ROMS, $WORK): the share of one host core that vandor
# takes at the Atom's idle prompt and in a BASIC busy loop, paced at 1 MHz,
# headless and in its window under Xvfb; the window's resident memory; and
# the unpaced idle prompt after F3 against before it.  Each share is the
# process's CPU time over LOAD_SECONDS of wall time (from /proc, so to a
# hundredth of a second), once the boot and the typing are over.
LOAD_SECONDS=${LOAD_SECONDS:-5}
ticks=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }
# share PID: per cent of one core over LOAD_SECONDS.
share() {
    local before after
    before=$(cpu_ticks "$1")
    sleep "$LOAD_SECONDS"
    after=$(cpu_ticks "$1")
    [ -n "$before" ] && [ -n "$after" ] || { echo "-"; return; }
    awk -v t=$((after - before)) -v hz="$ticks" -v s="$LOAD_SECONDS" 'BEGIN { printf "%.1f", 100 * t / hz / s }'
}
stop() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; }

if [ -r "$ROMS/akernel.rom" ]; then
    printf '10 A=A+1;GOTO 10\nRUN\n' > busy.txt
    : > idle.txt
    # Headless: no window, no keyboard; the Atom waits at its prompt or runs
    # the loop that --type gave it.
    for what in idle busy; do
        "$BIN/vandor" --headless --speed=1 --type=$what.txt BOOT >/dev/null 2>&1 &
        pid=$!
        sleep 2
        row "vandor headless, 1 MHz, $what: % of one core" "$(share $pid)" "goal < 5"
        stop $pid
    done

    if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
        # The window as a user sees it: the Atom screen shown (F3), the
        # default model (atom) and speed (1 MHz).
        cat > window_load.sh <<'SH'
#!/bin/bash
BIN=$1 what=$2 seconds=$3 ticks=$4
SDL_AUDIODRIVER=dummy "$BIN/vandor" --scale=1 --type=$what.txt BOOT >/dev/null 2>&1 &
pid=$!
for i in $(seq 50); do id=$(xdotool search --name '^Vandor' 2>/dev/null | head -1); [ -n "$id" ] && break; sleep 0.1; done
sleep 1
xdotool windowfocus "$id" 2>/dev/null; xdotool key F3
sleep 2
before=$(awk '{ print $14 + $15 }' /proc/$pid/stat)
sleep "$seconds"
after=$(awk '{ print $14 + $15 }' /proc/$pid/stat)
rss=$(awk '/^VmHWM/ { print $2 }' /proc/$pid/status)
awk -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" -v rss="$rss" 'BEGIN { printf "%.1f %s\n", 100 * t / hz / s, rss }'
kill $pid; wait $pid 2>/dev/null
SH
        for what in idle busy; do
            read -r load rss < <(xvfb-run -a -s "-screen 0 1024x768x24" bash window_load.sh "$BIN" $what "$LOAD_SECONDS" "$ticks" 2>/dev/null)
            row "vandor window (Xvfb), 1 MHz, $what: % of one core" "${load:--}" "goal < 5"
            [ $what = busy ] && row "vandor window resident memory (peak), KB" "${rss:--}" "goal < 40960"
        done
    else
        echo "bench: no xvfb-run or xdotool; the window's load skipped"
    fi

    # A function key handled once does not slow the run: the idle prompt,
    # unpaced, for 100 million instructions after F3 and F3 again, against
    # the same without them.
    printf 'wait 100000\nwait 100000000\nquit\n' > plain.scr
    printf 'wait 100000\nkey F3\nkey F3\nwait 100000000\nquit\n' > after_f3.scr
    t_plain=$(best_ns "$BIN/vandor" --script=plain.scr BOOT)
    t_f3=$(best_ns "$BIN/vandor" --script=after_f3.scr BOOT)
    row "vandor idle prompt after F3, time against without" "$(ratio $t_f3 $t_plain)" "goal 1.00"
else
    echo "bench: no Atom ROMs in $ROMS; the host load skipped"
fi
