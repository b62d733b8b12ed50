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

"$host" "$place" --server 0 --seconds 30 > "$dir/server" 2>&1 &
server=$!
wait_for_port

"$host" --client "127.0.0.1:$port" --identity 4 --script "$here/first.lua" --seconds 20 > "$dir/first" 2>&1 &
first=$!
# The second joins once the first has made its player.
tries=0
while ! grep -q "made player 2" "$dir/first" && [ $tries -lt 200 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
"$host" --client "127.0.0.1:$port" --identity 4 --script "$here/second.lua" --seconds 20 > "$dir/second" 2>&1 &
second=$!
wait $first
status1=$?
wait $second
status2=$?
wait $server
served=$?
show server first second

ended "first client" $status1 0
ended "second client" $status2 0
ended server $served 0
expect "$dir/second" "said hi"
expect "$dir/first" "player added 1"
expect "$dir/first" "heard 1: hi"
rm -rf "$dir"
exit $fail
