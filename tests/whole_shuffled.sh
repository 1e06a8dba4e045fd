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

# The fault sweep and the kill test are long rows of cases, each of which runs the programs
# hundreds of times: they run in JOBS shards at once (each shard still many cases in one
# process, shuffled), so that they do not hold the rest up for as long as all of them take.
sharded="fault_sweep_tests kill_tests"

run_one() {
  local program=$1 name=$1 shard=
  case "$1" in
    *:*) program=${1%:*}; shard=${1#*:}; name="$program shard $shard" ;;
  esac
  if [ -n "$shard" ]; then
    GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard \
      "$bin_dir/$program" --gtest_shuffle --gtest_random_seed="$seed" </dev/null \
      >"$logs/$1.log" 2>&1
  else
    "$bin_dir/$program" --gtest_shuffle --gtest_random_seed="$seed" </dev/null \
      >"$logs/$1.log" 2>&1
  fi
  local status=$?
  local used
  used=$(sed -n "s/^Note: Randomizing tests' orders with a seed of \([0-9]*\).*/\1/p" \
         "$logs/$1.log" | head -1)
  if [ $status -eq 0 ]; then
    echo "passed: $name (seed $used)"
  else
    cat "$logs/$1.log"
    echo "FAILED: $name (seed $used; again with: make shuffle SEED=$used JOBS=$jobs)"
    touch "$logs/$1.failed"
  fi
}
export -f run_one
export bin_dir seed logs jobs

programs=$(cd "$bin_dir" && ls | grep -E '_tests$' | grep -vx fat_floppy_tests)
runs=
for program in $programs; do
  if [[ " $sharded " == *" $program "* ]]; then
    for ((shard = 0; shard < jobs; ++shard)); do runs="$runs $program:$shard"; done
  else
    runs="$runs $program"
  fi
done
printf '%s\n' $runs | xargs -P "$jobs" -I{} bash -c 'run_one {}'
[ -x "$bin_dir/fat_floppy_tests" ] && run_one fat_floppy_tests
failed=$(ls "$logs" | grep -c '\.failed$')
echo "$(printf '%s\n' $programs | wc -l) programs and the floppy's run whole and shuffled," \
     "$failed failed"
[ "$failed" -eq 0 ]
