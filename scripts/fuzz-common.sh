# Shared by scripts/fuzz-state and scripts/fuzz-midi (sourced, not run): builds one libFuzzer
# target in build-fuzz with clang (ASan, UBSan, coverage) and runs it on a working corpus of its
# own, build-fuzz/NAME-corpus, which it reads together with a checked-in seed folder (and its
# subfolders) and into which it writes what it finds. Crashing and hanging inputs are left in
# build-fuzz/NAME-findings/.
#   fuzz TARGET NAME SEED_FOLDER SECONDS [libFuzzer flags...]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"

fuzz() {
  local target=$1 name=$2 seeds=$3 seconds=$4
  shift 4
  "$root/scripts/setup" fuzz   # clang and its libFuzzer run-time
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBORSTENHARFE_FUZZ=ON -DBORSTENHARFE_TESTS=OFF -DBORSTENHARFE_BENCHMARKS=OFF >/dev/null
  cmake --build "$build" -j2 --target "$target"

  local corpus="$build/$name-corpus" findings="$build/$name-findings"
  mkdir -p "$corpus" "$findings"

  # Leak checking off: the processors live for the whole run on purpose.
  ASAN_OPTIONS=detect_leaks=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions="$root/tests/support/ubsan-suppressions.txt" \
    "$build/$target" "$corpus" ${seeds:+"$seeds"} \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$@"
}
