#!/bin/sh
# A server and one windowed client, physics not distributed (the default):
# Up held through the X server walks the client's character on the server,
# and the client sees its own character walk at least 10 studs (positions
# the server sends once the client's marker has come back).
. "$(dirname "$0")/../serving.sh"
host=$1
keyhold=$2
place=$3
here=$(cd "$(dirname "$0")" && pwd)
dir="${TMPDIR:-/tmp}/vnthost_clientwalk.$$"
mkdir -p "$dir"
fail=0

# Each process runs until the test has seen what it waits for and stops it
# (SIGTERM ends a game as if its time had passed, and lets the key go); their
# times are a bound only a hang reaches.
"$host" "$place" --server 0 --seconds 600 > "$dir/server" 2>&1 &
server=$!
wait_for_port
"$host" --client "127.0.0.1:$port" --window 400x300 --seconds 600 --script "$here/client.lua" > "$dir/a" 2>&1 &
a=$!
held=
trap 'kill $a $server $held 2>/dev/null || true' EXIT
# The character stands, then the key is held until the client sees it walk.
await_until 480 grep -q '^ready \|^never: ' "$dir/a" || echo "the character never stood"
if grep -q '^ready ' "$dir/a"; then
  "$keyhold" Up 60000 200,150 &
  held=$!
  await_until 480 grep -q '^walked ' "$dir/a" || echo "the character did not walk"
  kill -TERM $held; wait $held
fi
kill -TERM $a; wait $a
ended client $? 0
kill -TERM $server; wait $server
ended server $? 0
trap - EXIT
grep '^ready \|^walked \|^never: ' "$dir/a"
grep -q '^walked ' "$dir/a" || { echo "the client never saw its character walk"; fail=1; }
[ $fail -eq 0 ] || show server a
rm -rf "$dir"
[ $fail -eq 0 ] && echo "a windowed client sees its own character walk"
exit $fail
