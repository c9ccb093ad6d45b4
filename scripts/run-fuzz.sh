#!/usr/bin/env bash
# Runs every fuzz target of a built fuzz folder for a fixed time each and
# prints, per target, the executions and the findings (crash, leak, timeout
# or out-of-memory inputs). Fails when a target finds anything.
#   scripts/run-fuzz.sh [build folder] [seconds per target]
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build-fuzz}" && pwd)
seconds=${2:-60}
targets=(address parseint parsefloat patchtext printaddress inifile commandline)

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0

# The targets' files live here (in memory when possible), gone at the end
# even when a target crashed and could not clean up.
scratch=$(mktemp -d /dev/shm/tolvex-fuzz-run.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TOLVEX_FUZZ_TMP=$scratch

failed=0
rows=()
for target in "${targets[@]}"; do
    binary=$build/fuzz/fuzz_$target
    corpus=$build/fuzz-corpus/$target      # grows from run to run
    artifacts=$build/fuzz-artifacts/$target
    log=$build/fuzz-logs/$target.log
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    rm -f "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*

    # Leaks are looked for once, at exit (a leaked block stays leaked until
    # then): checking after every input that allocated more than it freed
    # rescans the heap, and Qt's caches make that nearly every input, for 25
    # times fewer executions.
    options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=25 -rss_limit_mb=4096
             -detect_leaks=0 -artifact_prefix="$artifacts/")
    [ -f "$root/fuzz/dict/$target.dict" ] && options+=(-dict="$root/fuzz/dict/$target.dict")
    echo "== fuzz_$target: ${seconds}s (log: $log)"
    "$binary" "${options[@]}" "$corpus" "$root/fuzz/corpus/$target" >"$log" 2>&1
    status=$?

    executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$')
    findings=$(find "$artifacts" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    corpusSize=$(find "$corpus" -type f | wc -l)
    rows+=("$(printf '%-14s %12s %9s %8s %7s' "$target" "${executions:-?}" "$findings" "$corpusSize" "$status")")
    if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ] || [ -z "$executions" ]; then
        failed=1
        echo "!! fuzz_$target failed (exit $status, $findings finding(s)):"
        grep -E -A3 'Property violated|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|runtime error|deadly signal|Test unit written' "$log" | head -n 40
        find "$artifacts" -maxdepth 1 -type f -name '*-*' | sed 's/^/   input: /'
    fi
done

echo
printf '%-14s %12s %9s %8s %7s\n' target executions findings corpus exit
printf '%s\n' "${rows[@]}"
if [ "$failed" -ne 0 ]; then
    echo "fuzz: FAILED"
    exit 1
fi
echo "fuzz: no findings"
