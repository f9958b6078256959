#!/bin/bash
# Runs every fuzz target for a bounded time, one after the other, each on a
# working copy of its seed corpus.  Any crash, leak, timeout or unexpected
# exit fails the run; the input that caused it is kept in <build>/findings.
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS [TARGET...]
# FUZZ_SEED fixes libFuzzer's seed (CI sets it, so that a finding there can
# be met again by the same command); unset or 0, every run takes a new one.
set -uo pipefail
mkdir -p "$1"
build=$(cd "$1" && pwd)   # absolute: the targets change into a scratch directory
seconds=$2
shift 2
source_dir=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(plex65 plex_table expr atm atommc intel_hex profiles keymap disk script monitor save_state symbols picker uef csw)
fi
mkdir -p "$build/findings" "$build/logs" "$build/scratch"
export FUZZ_SCRATCH=$build/scratch
export FUZZ_ARTIFACTS=$build/findings
passed=0
failed=0
for t in "${targets[@]}"; do
  work=$build/corpus/$t
  mkdir -p "$work"
  log=$build/logs/$t.log
  # Inputs are small: sources and scripts of a few lines, a key map of 768
  # bytes; the shipped tables reach 11 KB.
  max_len=4096
  [ "$t" = plex_table ] && max_len=12288
  [ "$t" = csw ] && max_len=16384   # a byte of the signal is some 160 pulses
  [ "$t" = save_state ] && max_len=131072   # a whole state is about 120 KB
  "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=$max_len -seed="${FUZZ_SEED:-0}" \
      -print_final_stats=1 -artifact_prefix="$build/findings/$t-" \
      "$work" "$source_dir/corpus/$t" >"$log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  if [ $status -eq 0 ]; then
    echo "fuzz $t: ${seconds}s, ${runs:-?} inputs, no finding"
    passed=$((passed + 1))
  else
    echo "fuzz $t: FAILED (status $status), see $log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -5
    failed=$((failed + 1))
  fi
  rm -rf "$build"/scratch/vandor_fuzz_*
done
echo "fuzz: $passed passed, $failed failed"
[ $failed -eq 0 ]
