# Shared by the gui runs, sourced after `set -eu` with the run's arguments
# VNTPROBE FIXTURE GENERATOR: sets $probe, $fixture, $generator, a scratch
# folder $work removed on exit, and fail(), which prints a message and counts
# it in $failures; then checks that the fixture is what its generator writes.
probe=$1
fixture=$2
generator=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
# The Python the build chose (VANTOR_PYTHON, set by the test), else the PATH's.
python=${VANTOR_PYTHON:-python3}
fail() {
    echo "$1"
    failures=$((failures + 1))
}

"$python" "$generator" "$work/made.vntl"
cmp -s "$work/made.vntl" "$fixture" || fail "$fixture differs from what $generator writes"
