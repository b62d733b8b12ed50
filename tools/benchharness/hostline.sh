# shellcheck shell=sh
# Sourced by the benchmark scripts: bench_hostline BUILD prints the line
# `host cpu="MODEL" ftz=on|off` that the benchmark programs print before
# their figures (BenchHost.h), from BUILD's benchhost, built there first
# when it is missing.
bench_hostline() {
    bench_hostline_program="$1/tools/benchharness/benchhost"
    if [ ! -x "$bench_hostline_program" ]; then
        cmake --build "$1" --target benchhost >&2 || return 1
    fi
    "$bench_hostline_program"
}
