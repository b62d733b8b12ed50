#!/bin/sh
# A server and one windowed client, physics not distributed (the default):
# Up held 4 s through the X server walks the client's character on the
# server, and the client sees its own character walk at least 10 studs
# (positions the server sends once the client's marker has come back).
. "$(dirname "$0")/../serving.sh"
host=$1
keyhold=$2
place=$3
here=$(cd "$(dirname "$0")" && pwd)
dir="${TMPDIR:-/tmp}/vnthost_clientwalk.$$"
mkdir -p "$dir"
fail=0

# Waits for a line matching the pattern ($1) in the client's output, at
# most $2 twentieths of a second.
await_line() {
  tries=0
  until grep -q "$1" "$dir/a"; do
    tries=$((tries + 1))
    [ $tries -lt "$2" ] || return 0
    sleep 0.05
  done
}

"$host" "$place" --server 0 --seconds 90 > "$dir/server" 2>&1 &
server=$!
wait_for_port
"$host" --client "127.0.0.1:$port" --window 400x300 --seconds 60 --script "$here/client.lua" > "$dir/a" 2>&1 &
a=$!
trap 'kill $a $server 2>/dev/null || true' EXIT
# The character stands within a minute (a loaded machine), and walks within
# ten seconds of the key.
await_line '^ready \|^never: ' 1200
"$keyhold" Up 4000 200,150
await_line '^walked ' 200
kill $a $server 2>/dev/null
wait $a $server 2>/dev/null
trap - EXIT
grep '^ready \|^walked \|^never: ' "$dir/a"
grep -q '^walked ' "$dir/a" || { echo "the client never saw its character walk"; fail=1; }
[ $fail -eq 0 ] || show server a
rm -rf "$dir"
[ $fail -eq 0 ] && echo "a windowed client sees its own character walk"
exit $fail
