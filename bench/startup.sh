#!/usr/bin/env bash
# Times the program's start: from process start until its main window is first shown,
# offscreen, with a data folder holding 10,000 contacts (and, for comparison, with an empty
# data folder). QUILLET_EXIT_AFTER_SHOW=1 makes the program quit right after the window is
# shown, so each run's wall time is start-up plus a short exit.
#
#   bench/startup.sh [BUILD_DIR]        BUILD_DIR defaults to ./build
#   RUNS=15 bench/startup.sh ...        timed runs per folder (default 11), after one warm-up
#   CONTACTS=2000 bench/startup.sh ...  contacts in the data folder (default 10000)
#
# The build needs QUILLET_BENCH=ON (for make_data). Prints every run, then the median.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
[ -n "${EPOCHREALTIME:-}" ] || { echo "startup.sh: needs bash 5 or later" >&2; exit 1; }
runs=${RUNS:-11}
contacts=${CONTACTS:-10000}
app="$build/src/app/quillet"
make_data="$build/bench/make_data"
for exe in "$app" "$make_data"; do
  [ -x "$exe" ] || { echo "startup.sh: $exe not built" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quillet-startup-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/full" "$work/empty"
"$make_data" "$work/full" "$contacts" >/dev/null

export QT_QPA_PLATFORM=offscreen QUILLET_EXIT_AFTER_SHOW=1

# One start in FOLDER; prints its wall time in milliseconds.
one_run() {
  local folder=$1 t0 t1 rc=0
  t0=$EPOCHREALTIME
  (cd "$folder" && exec timeout 120 "$app" >/dev/null 2>"$work/stderr") || rc=$?
  t1=$EPOCHREALTIME
  if [ "$rc" -ne 0 ]; then
    echo "startup.sh: the program exited with $rc in $folder:" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
  # EPOCHREALTIME is seconds and microseconds, separated by the locale's decimal mark
  echo $(( (10#${t1//[.,]/} - 10#${t0//[.,]/}) / 1000 ))
}

measure() {
  local label=$1 folder=$2 times=() i
  # The first start also creates the missing data files, so it is not counted.
  one_run "$folder" >/dev/null
  for ((i = 0; i < runs; i++)); do
    times+=("$(one_run "$folder")")
  done
  local sorted
  sorted=$(printf '%s\n' "${times[@]}" | sort -n)
  local median min max
  median=$(sed -n "$(( (runs + 1) / 2 ))p" <<<"$sorted")
  min=$(head -n1 <<<"$sorted")
  max=$(tail -n1 <<<"$sorted")
  printf '%-28s median %5d ms   (min %d, max %d; runs: %s)\n' \
    "$label" "$median" "$min" "$max" "${times[*]}"
}

echo "start until the main window is shown, $runs runs each, wall clock"
measure "$contacts contacts" "$work/full"
measure "empty data folder" "$work/empty"
