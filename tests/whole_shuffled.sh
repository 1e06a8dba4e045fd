#!/usr/bin/env bash
# Runs every test program whole, its tests in one process in a shuffled order, so that a test
# that passes only after (or only without) another in the same process shows. ctest runs each
# test in a process of its own and cannot see that.
#
# usage: whole_shuffled.sh BIN_DIR JOBS [SEED]
#   SEED 0 (the default) lets each program pick its own; either way each prints the seed it
#   used, and `make shuffle SEED=N` orders the tests again as that run did. The programs run
#   JOBS at a time; the FUSE floppy's alone at the end, as in ctest.
set -uo pipefail
bin_dir=$1
jobs=$2
seed=${3:-0}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

run_one() {
  local program=$1
  "$bin_dir/$program" --gtest_shuffle --gtest_random_seed="$seed" </dev/null \
    >"$logs/$program.log" 2>&1
  local status=$?
  local used
  used=$(sed -n "s/^Note: Randomizing tests' orders with a seed of \([0-9]*\).*/\1/p" \
         "$logs/$program.log" | head -1)
  if [ $status -eq 0 ]; then
    echo "passed: $program (seed $used)"
  else
    cat "$logs/$program.log"
    echo "FAILED: $program (seed $used; again with: make shuffle SEED=$used)"
    touch "$logs/$program.failed"
  fi
}
export -f run_one
export bin_dir seed logs

programs=$(cd "$bin_dir" && ls | grep -E '_tests$' | grep -vx fat_floppy_tests)
printf '%s\n' $programs | xargs -P "$jobs" -I{} bash -c 'run_one {}'
[ -x "$bin_dir/fat_floppy_tests" ] && run_one fat_floppy_tests
failed=$(ls "$logs" | grep -c '\.failed$')
echo "$(printf '%s\n' $programs | wc -l) programs and the floppy's run whole and shuffled," \
     "$failed failed"
[ "$failed" -eq 0 ]
