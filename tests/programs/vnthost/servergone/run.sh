#!/bin/sh
# A client whose server goes says so: it prints "disconnected HOST:PORT"
# and shows the end of the connection across its game (a Message in its
# world, which its summary counts).
. "$(dirname "$0")/../serving.sh"
# The machine's own sound state, as a player has it.
unset ALSOFT_DRIVERS
host=$1
place=$2
dir="${TMPDIR:-/tmp}/vnthost_servergone.$$"
mkdir -p "$dir"
fail=0

# Both run until the test stops them; their seconds are a bound only a hang
# reaches.
"$host" "$place" --server 0 --seconds 600 > "$dir/server" 2>&1 &
server=$!
wait_for_port
"$host" --client "127.0.0.1:$port" --seconds 600 > "$dir/client" 2>&1 &
client=$!
trap 'kill $client $server 2>/dev/null || true' EXIT
await_until 300 grep -q '^connected ' "$dir/client" || echo "the client did not connect"
kill -TERM $server; wait $server
ended server $? 0
await_until 300 grep -q '^disconnected ' "$dir/client" || echo "the client did not see its server go"
kill -TERM $client; wait $client
ended client $? 0
trap - EXIT
expect "$dir/client" "disconnected 127.0.0.1:$port"
grep -q '^  Message  *1$' "$dir/client" && echo "ok: the end is shown" || { echo "MISSING: the Message"; fail=1; }
[ $fail -eq 0 ] || show server client
rm -rf "$dir"
exit $fail
