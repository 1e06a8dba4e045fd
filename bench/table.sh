#!/bin/sh
# Prints the benchmarks' result lines (name, median, low, high, pairs, goal, verdict; tab-
# separated, as bench_support writes them) as one table, with the machine it was measured on.
results="$1"
cores=$(nproc 2>/dev/null || echo "?")
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
echo
clock="time"
[ "${BENCH_CLOCK:-}" = cpu ] && clock="processor time (BENCH_CLOCK=cpu)"
echo "Benchmarks: $clock over its floor, median of the pairs (middle half), $cores cores${cpu:+, $cpu}, load $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null)"
awk -F '\t' '
  BEGIN { printf "| %-70s | %5s | %-11s | %5s | %7s | %-4s |\n", "benchmark", "ratio", "middle half", "pairs", "goal", "";
          printf "|:%s|%s:|:%s:|%s:|%s:|:%s:|\n", "----------------------------------------------------------------------", "------", "-----------", "------", "-------", "----" }
  NF == 7 { spread = ($3 == "-") ? "" : $3 "-" $4;
            printf "| %-70s | %5s | %-11s | %5s | <= %4s | %-4s |\n", $1, $2, spread, $5 == "-" ? "" : $5, $6, $7 }
' "$results"
