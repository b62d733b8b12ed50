#!/bin/sh
# Serves the sample place and joins it with two headless clients one after
# the other: the first makes its player before the second joins and learns
# of the second only through "PlayerAdded", whose "Chatted" it then hears.
# Passes when the first client printed the second player's arrival and its
# "hi".
. "$(dirname "$0")/../serving.sh"
host="$1"
place="$2"
here=$(cd "$(dirname "$0")" && pwd)
dir="${TMPDIR:-/tmp}/vnthost_playeradded.$$"
mkdir -p "$dir"
fail=0

# Each process runs until the test has seen what it waits for and stops it
# (SIGTERM ends a game as if its time had passed); their seconds are a
# bound only a hang reaches.
"$host" "$place" --server 0 --seconds 600 > "$dir/server" 2>&1 &
server=$!
wait_for_port

"$host" --client "127.0.0.1:$port" --identity 4 --script "$here/first.lua" --seconds 600 > "$dir/first" 2>&1 &
first=$!
second=
trap 'kill $first $second $server 2>/dev/null || true' EXIT
# The second joins once the first has made its player.
await_until 120 grep -q "made player 2" "$dir/first" || echo "the first client made no player"
"$host" --client "127.0.0.1:$port" --identity 4 --script "$here/second.lua" --seconds 600 > "$dir/second" 2>&1 &
second=$!
# The second has spoken and the first heard it (or gave up).
await_until 300 grep -q '^heard ' "$dir/first" || echo "the first client is still listening"
await_until 120 grep -q '^said hi' "$dir/second" || echo "the second client did not speak"
kill -TERM $first; wait $first
status1=$?
kill -TERM $second; wait $second
status2=$?
kill -TERM $server; wait $server
served=$?
trap - EXIT
show server first second

ended "first client" $status1 0
ended "second client" $status2 0
ended server $served 0
expect "$dir/second" "said hi"
expect "$dir/first" "player added 1"
expect "$dir/first" "heard 1: hi"
rm -rf "$dir"
exit $fail
