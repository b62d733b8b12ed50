#!/bin/sh
# A server of a place with two spawn locations and two windowed clients
# that join without names: both player lists hold the two distinct default
# names, the characters spawn on different spawn locations, and each
# client's camera is on its own character (a custom camera following its
# humanoid).
. "$(dirname "$0")/../serving.sh"
host=$1
place=$2
here=$(cd "$(dirname "$0")" && pwd)
dir="${TMPDIR:-/tmp}/vnthost_twoclients.$$"
mkdir -p "$dir"
fail=0

# Each process runs until the test has seen what it waits for and stops it
# (SIGTERM ends a game as if its time had passed); their seconds are a
# bound only a hang reaches.
"$host" "$place" --server 0 --seconds 600 --script "$here/spawns.lua" > "$dir/server" 2>&1 &
server=$!
wait_for_port
"$host" --client "127.0.0.1:$port" --window 400x300 --seconds 600 --script "$here/client.lua" > "$dir/a" 2>&1 &
a=$!
"$host" --client "127.0.0.1:$port" --window 400x300 --seconds 600 --script "$here/client.lua" > "$dir/b" 2>&1 &
b=$!
trap 'kill $a $b $server 2>/dev/null || true' EXIT
# Each client reports once its camera is on its character (or gave up).
for c in a b; do
  await_until 480 grep -q '^subject \|^never: ' "$dir/$c" || echo "client $c is still waiting"
done
kill -TERM $a; wait $a
ended "client a" $? 0
kill -TERM $b; wait $b
ended "client b" $? 0
kill -TERM $server; wait $server
ended server $? 0
trap - EXIT
for c in a b; do
  grep '^me \|^players \|^spawned \|^subject \|^never: ' "$dir/$c"
done

names_a=$(sed -n 's/^players //p' "$dir/a")
names_b=$(sed -n 's/^players //p' "$dir/b")
me_a=$(sed -n 's/^me //p' "$dir/a")
me_b=$(sed -n 's/^me //p' "$dir/b")
[ "$names_a" = "Player1 Player2" ] || { echo "client a lists '$names_a'"; fail=1; }
[ "$names_b" = "Player1 Player2" ] || { echo "client b lists '$names_b'"; fail=1; }
[ -n "$me_a" ] && [ -n "$me_b" ] && [ "$me_a" != "$me_b" ] || { echo "the clients are '$me_a' and '$me_b'"; fail=1; }
xa=$(sed -n 's/^spawned \([^ ]*\) .*/\1/p' "$dir/a")
xb=$(sed -n 's/^spawned \([^ ]*\) .*/\1/p' "$dir/b")
echo "spawned at x $xa and $xb"
[ -n "$xa" ] && [ -n "$xb" ] && echo "$xa $xb" | awk '{ d = $1 - $2; if (d < 0) d = -d; exit !(d > 20) }' ||
  { echo "the characters did not spawn on different spawn locations"; fail=1; }
for c in a b; do
  grep -q '^subject true .*Custom' "$dir/$c" || { echo "client $c: the camera does not follow its character"; fail=1; }
done
[ $fail -eq 0 ] || show server a b
rm -rf "$dir"
[ $fail -eq 0 ] && echo "two windowed clients: distinct names, separate spawns, cameras that follow"
exit $fail
