#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).

# Runs fuzz targets of a built fuzz folder for a fixed time each and prints,
# per target, the executions, the findings (crash, leak, timeout or
# out-of-memory inputs) and the working corpus before and after. Fails when a
# target finds anything.
#   scripts/run-fuzz.sh [build folder] [seconds per target] [target...]
# Without targets named, every target the build lists (fuzz/targets.txt).
#
# What a run learns is kept outside git and outside the build folder, in
# $TOLVEX_FUZZ_WORK (default $XDG_CACHE_HOME/tolvex-fuzz, else
# ~/.cache/tolvex-fuzz), per target:
#   <target>/corpus     the working corpus: each run resumes from it and adds
#                       what it finds new
#   <target>/findings   the inputs of findings, kept until deleted by hand
# Each run reads the working corpus, the kept findings (one not yet fixed
# fails the run at once) and the checked-in seeds, fuzz/corpus/<target>.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build-fuzz}" && pwd)
seconds=${2:-300}
shift $(($# < 2 ? $# : 2))
if [ $# -gt 0 ]; then
    targets=("$@")
else
    mapfile -t targets <"$build/fuzz/targets.txt"
fi
cache=${XDG_CACHE_HOME:-$HOME/.cache}
work=${TOLVEX_FUZZ_WORK:-$cache/tolvex-fuzz}
echo "working corpus: $work"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0

# The targets' files live here (in memory when possible), gone at the end
# even when a target crashed and could not clean up.
scratch=$(mktemp -d /dev/shm/tolvex-fuzz-run.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TOLVEX_FUZZ_TMP=$scratch

count() { find "$1" -maxdepth 1 -type f | wc -l; }

# What a run could leave in the home folder: its plain files, and everything
# under ~/.config, ~/.local and ~/Documents (the targets point the
# configuration at their scratch folder; this checks they did). The working
# corpus is this runner's own.
home_snapshot() {
    {
        find "$HOME" -maxdepth 1 -type f -printf '%p %s %T@\n'
        for sub in .config .local Documents; do
            [ -d "$HOME/$sub" ] && find "$HOME/$sub" -path "$work" -prune -o -type d -printf '%p dir\n' -o -printf '%p %s %T@\n'
        done
    } 2>/dev/null | sort
}
home_before=$(home_snapshot)

failed=0
rows=()
for target in "${targets[@]}"; do
    binary=$build/fuzz/fuzz_$target
    corpus=$work/$target/corpus
    findings=$work/$target/findings
    seeds=$root/fuzz/corpus/$target
    log=$build/fuzz-logs/$target.log
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    before=$(count "$corpus")

    # Leaks are looked for once, at exit (a leaked block stays leaked until
    # then): checking after every input that allocated more than it freed
    # rescans the heap, and Qt's caches make that nearly every input, for 25
    # times fewer executions.
    options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=25 -rss_limit_mb=4096
             -detect_leaks=0 -artifact_prefix="$findings/")
    [ -f "$root/fuzz/dict/$target.dict" ] && options+=(-dict="$root/fuzz/dict/$target.dict")
    inputs=("$corpus" "$findings")
    [ -d "$seeds" ] && inputs+=("$seeds")
    echo "== fuzz_$target: ${seconds}s (log: $log)"
    # New inputs go to the first folder only: the working corpus.
    "$binary" "${options[@]}" "${inputs[@]}" >"$log" 2>&1
    status=$?

    executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$')
    # This run's findings, whatever other runs keep in the folder.
    found=$(grep -c 'Test unit written to' "$log")
    after=$(count "$corpus")
    rows+=("$(printf '%-14s %12s %9s %14s %7s' "$target" "${executions:-?}" "$found" "$before -> $after" "$status")")
    if [ "$status" -ne 0 ] || [ "$found" -ne 0 ] || [ -z "$executions" ]; then
        failed=1
        echo "!! fuzz_$target failed (exit $status, $found finding(s)):"
        grep -E -A3 'Property violated|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|runtime error|deadly signal|Test unit written' "$log" | head -n 40
        grep -o 'Test unit written to .*' "$log" | sed 's/^Test unit written to /   input: /'
    fi
done

echo
printf '%-14s %12s %9s %14s %7s\n' target executions findings corpus exit
printf '%s\n' "${rows[@]}"
home_changes=$(diff <(echo "$home_before") <(home_snapshot) | grep '^[<>]')
if [ -n "$home_changes" ]; then
    echo "!! the run changed the home folder:"
    echo "$home_changes" | head -n 20
    failed=1
else
    echo "home folder: untouched"
fi
if [ "$failed" -ne 0 ]; then
    echo "fuzz: FAILED"
    exit 1
fi
echo "fuzz: no findings"
