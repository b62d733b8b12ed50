#!/bin/sh
# A player's first games on a desktop without a sound device (the
# machine's own sound state: no null driver is chosen): a server and two
# players that join it both connect and the server sees both; a played
# place paused and resumed with Escape through the X server still answers,
# and SIGTERM ends it with status 0; a join that finds no server says why.
. "$(dirname "$0")/../await.sh"
vantor=$1
vntui=$2
place=$3
dir="${TMPDIR:-/tmp}/vantor_firsthour.$$"
mkdir -p "$dir"
fail=0
unset ALSOFT_DRIVERS
show() { for f in "$@"; do echo "--- $f"; cat "$dir/$f"; done; }
ended() { [ "$2" -eq "$3" ] || { echo "$1 ended with $2"; fail=1; }; }

# Each process runs until the case has seen what it waits for and stops it.
"$vantor" --server "$place" --port 0 > "$dir/server" 2>&1 &
server=$!
trap 'kill $server ${a:-} ${b:-} ${nojoin:-} ${play:-} 2>/dev/null || true' EXIT
serving() { grep -q '^serving [0-9]*$' "$dir/server" || ! kill -0 $server 2>/dev/null; }
await_until 300 serving
port=$(sed -n 's/^serving \([0-9]*\)$/\1/p' "$dir/server")
[ -n "$port" ] || { echo "the server does not serve"; show server; exit 1; }
"$vantor" --join "127.0.0.1:$port" > "$dir/a" 2>&1 &
a=$!
"$vantor" --join "127.0.0.1:$port" > "$dir/b" 2>&1 &
b=$!
both() { [ "$(grep -c 'New connection from' "$dir/server")" -ge 2 ] && grep -q '^connected ' "$dir/a" &&
    grep -q '^connected ' "$dir/b"; }
await_until 480 both || { echo "the two players did not both join"; fail=1; }
for p in a b; do
    kill -TERM $(eval echo \$$p); wait $(eval echo \$$p)
    ended "player $p" $? 0
done
kill -TERM $server; wait $server
ended server $? 0
[ $fail -eq 0 ] || show server a b

# A join that finds no server names the cause in a message box.
"$vantor" --join 127.0.0.1:1 --diagnostics > "$dir/nojoin" 2>&1 &
nojoin=$!
told() { "$vntui" dialog > "$dir/dialog" 2>/dev/null && grep -q 'the server is not answering' "$dir/dialog"; }
await_until 480 told || { echo "a join without a server shows no cause"; show nojoin; fail=1; }
kill -TERM $nojoin; wait $nojoin

# A played place, paused and resumed with Escape.
"$vantor" --play "$place" --diagnostics > "$dir/play" 2>&1 &
play=$!
window() { "$vntui" frames > "$dir/frames" 2>/dev/null && grep -q 'drawn=[1-9]' "$dir/frames"; }
await_until 480 window || { echo "the played place shows no frame"; fail=1; }
"$vntui" --xtest move 400,300
for key in Escape Escape; do
    "$vntui" --xtest key "$key" || { echo "vntui could not press $key"; fail=1; }
done
"$vntui" wait-idle 60000 > /dev/null || { echo "the played place stopped answering after Escape"; fail=1; }
"$vntui" frames > /dev/null || { echo "the played place does not answer after Escape"; fail=1; }
kill -TERM $play; wait $play
ended "the played place" $? 0
trap - EXIT
[ $fail -eq 0 ] || show play
rm -rf "$dir"
[ $fail -eq 0 ] && echo "two players joined without sound; Escape twice left the game answering"
exit $fail
