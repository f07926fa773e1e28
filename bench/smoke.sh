#!/usr/bin/env bash
# Quick run of every BDD benchmark workload at its smallest size, with the
# cross-checks against the comparator package; then the growth check of every compile
# shape (each built at two sizes, n and 2n: one whose time grows far faster than its known
# growth fails, with the figures printed; see growth.h), and of one reaction over chains of
# values that are all missing (bench_reaction). Fails when a check fails.
# Usage: bench/smoke.sh [build folder]   (default: build-bench, a Release build;
# an existing folder keeps its settings and gets the benchmark turned on)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-bench}"
if [ -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$dir" -DZARIM_BENCH=ON >/dev/null
else
  cmake -S "$root" -B "$dir" -DZARIM_BENCH=ON -DZARIM_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
compile_shapes=(bench_jx bench_statements bench_automaton bench_run bench_reaction)
cmake --build "$dir" -j "$(nproc)" --target bdd_bench "${compile_shapes[@]}" >/dev/null
"$dir/bench/bdd_bench" --smoke
echo "growth of the processor time per build from size n to 2n:"
status=0
for program in "${compile_shapes[@]}"; do
  "$dir/bench/$program" --growth || status=1
done
exit $status
