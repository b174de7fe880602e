#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each one for a while on a corpus seeded
# from the packets and inputs of the tests (tests/<folder>/fuzz_seeds/<target>.hex), then prints per target
# the executions, the coverage libFuzzer reached and the findings it wrote.
#
#   bash scripts/fuzz.sh [seconds per target, default 600] [target...]
#
# The corpus grows across runs in build-fuzz/fuzz/<target>/corpus; each run keeps its logs and findings in
# build-fuzz/fuzz/<target>/run-<date>/ (findings.txt: one line per distinct finding, with its input). A
# finding does not stop the target: it runs on for the rest of its time. Exit status 1 when a target found
# something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
[ $# -gt 0 ] && shift
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: $0 [seconds per target] [target...]" >&2
  exit 2
fi
build=${QUARVEL_FUZZ_BUILD_DIR:-build-fuzz}

for tool in clang clang++ cmake ninja xxd; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install clang cmake ninja-build xxd)" >&2; exit 1; }
done
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_FUZZ=ON
fi

# The fuzz build registers only the fuzz targets with ctest.
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: *//p')
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "No fuzz targets in $build" >&2
  exit 1
fi
cmake --build "$build" -j2 --target "${targets[@]}"

# Writes each "name hex" line of a seed list as one corpus file.
write_seeds() {
  local list=$1 corpus=$2 name hex
  while read -r name hex; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    printf '%s' "$hex" | xxd -r -p >"$corpus/seed-$name"
  done <"$list"
}

stamp=$(date +%Y%m%d-%H%M%S)
report=()
found_any=0
for target in "${targets[@]}"; do
  binary=$(find "$build/tests" -type f -name "$target" -perm -u+x | head -n 1)
  if [ -z "$binary" ]; then
    echo "No program for $target in $build" >&2
    exit 1
  fi
  work="$build/fuzz/$target"
  run="$work/run-$stamp"
  mkdir -p "$work/corpus" "$run/findings" "$work/tmp"
  seeds=$(find tests -path "*/fuzz_seeds/$target.hex" | head -n 1)
  if [ -n "$seeds" ]; then
    write_seeds "$seeds" "$work/corpus"
  else
    echo "No seeds for $target; starting from an empty corpus" >&2
  fi

  echo "== $target: $seconds s, corpus $(find "$work/corpus" -type f | wc -l) files, logs in $run/"
  # A finding ends a libFuzzer run; the target starts again on the grown corpus until its time is used up,
  # and findings of the same kind at the same place count once.
  deadline=$((SECONDS + seconds))
  runs=0 execs=0 cov="" ft="" corpus="" speed="" broken="" signatures=()
  while left=$((deadline - SECONDS)) && [ "$left" -gt 0 ]; do
    runs=$((runs + 1))
    log="$run/fuzz-$runs.log"
    status=0
    # Temporary folders of the harnesses stay in the build folder even when a finding ends the run.
    TMPDIR="$work/tmp" "$binary" -max_total_time="$left" -print_final_stats=1 -timeout=25 \
      -artifact_prefix="$run/findings/" "$work/corpus" >"$log" 2>&1 || status=$?
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    execs=$((execs + ${n:-0}))
    s=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    speed=${s:-$speed}
    progress=$(grep -E '^#[0-9]+.* cov: ' "$log" | tail -n 1 || true)
    if [ -n "$progress" ]; then
      cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$progress")
      ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$progress")
      corpus=$(sed -n 's/.* corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p' <<<"$progress")
    fi
    [ "$status" -eq 0 ] && break
    # The same input found again is written under the same name, so the log tells whether it found one.
    artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | head -n 1)
    if [ -z "$artifact" ]; then
      broken="  (run $runs ended with exit $status without a finding: see $log)"
      break
    fi
    # The kind of finding and the first frame in the project's own source files.
    summary=$(grep -m 1 -E '^SUMMARY: ' "$log" || echo "SUMMARY: exit $status")
    frame=$(grep -m 1 -E '^ *#[0-9]+ .* in .* [^ ]*/(src|tests)/[^ ]*\.(cpp|h):[0-9]+' "$log" |
      sed 's/^ *#[0-9]* 0x[0-9a-f]* in //' || true)
    signature="$summary | ${frame:-?}"
    known=0
    for seen in "${signatures[@]}"; do [ "$seen" == "$signature" ] && known=1; done
    if [ "$known" -eq 0 ]; then
      signatures+=("$signature")
      echo "$signature -> $artifact" >>"$run/findings.txt"
    fi
  done

  count=${#signatures[@]}
  [ "$count" -gt 0 ] && found_any=1
  line=$(printf '%-22s executions %-10s (%s/s)  cov %-6s ft %-7s corpus %-10s runs %-3s distinct findings %s' \
    "$target" "$execs" "${speed:-?}" "${cov:-?}" "${ft:-?}" "${corpus:-?}" "$runs" "$count")
  if [ -n "$broken" ]; then
    line+="$broken"
    found_any=1
  fi
  report+=("$line")
  [ "$count" -gt 0 ] && while read -r f; do report+=("    $f"); done <"$run/findings.txt"
done

echo
echo "== fuzz results, $seconds s per target"
printf '%s\n' "${report[@]}"
exit $found_any
