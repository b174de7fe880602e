#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each one for a while on a corpus seeded
# from the packets and inputs of the tests (tests/<folder>/fuzz_seeds/<target>.hex), then prints per target
# the executions, the coverage libFuzzer reached and the findings it wrote.
#
#   bash scripts/fuzz.sh [seconds per target, default 600] [target...]
#
# The corpus grows across runs in build-fuzz/fuzz/<target>/corpus; each run keeps its log and findings in
# build-fuzz/fuzz/<target>/run-<date>/. Exit status 1 when a target found something.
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

  echo "== $target: $seconds s, corpus $(find "$work/corpus" -type f | wc -l) files, log $run/fuzz.log"
  status=0
  # Temporary folders of the harnesses stay in the build folder even when a finding ends the run.
  TMPDIR="$work/tmp" "$binary" -max_total_time="$seconds" -print_final_stats=1 -timeout=25 \
    -artifact_prefix="$run/findings/" "$work/corpus" >"$run/fuzz.log" 2>&1 || status=$?

  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/fuzz.log" | tail -n 1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$run/fuzz.log" | tail -n 1)
  progress=$(grep -E '^#[0-9]+.* cov: ' "$run/fuzz.log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$progress")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$progress")
  corpus=$(sed -n 's/.* corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p' <<<"$progress")
  findings=$(find "$run/findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | sort)
  count=$(grep -c . <<<"$findings" || true)
  [ "$count" -gt 0 ] && found_any=1
  line=$(printf '%-18s executions %-10s (%s/s)  cov %-6s ft %-7s corpus %-10s findings %s' "$target" \
    "${execs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}" "${corpus:-?}" "$count")
  if [ "$status" -ne 0 ] && [ "$count" -eq 0 ]; then
    line+="  (exit $status without a finding: see the log)"
    found_any=1
  fi
  report+=("$line")
  if [ "$count" -gt 0 ]; then
    while read -r f; do report+=("    $f"); done <<<"$findings"
    while read -r s; do report+=("    $s"); done < <(grep -E '^SUMMARY: ' "$run/fuzz.log" || true)
  fi
done

echo
echo "== fuzz results, $seconds s per target"
printf '%s\n' "${report[@]}"
exit $found_any
