#!/bin/sh
# A measurement by hand of a chat flood beside an honest client: serves the
# sample place (a brick moves every step), joins an honest client that
# reports the longest gap between the brick's moves it received, and a
# hostile client that says 200 lines of 1000 characters every step for
# SECONDS. Prints the honest client's last report and the server's resident
# memory before and after the flood.
#
#     tools/chatflood/run.sh VNTHOST PLACE [SECONDS]
#
# SPAM=FILE runs another script as the second client (a benign one measures
# a plain join and leave for comparison); KEEP=1 keeps the outputs.
usage="usage: tools/chatflood/run.sh VNTHOST PLACE [SECONDS]
Floods a served place's chat from one client and reports what an honest client and the server's memory saw."
case "${1:-}" in
    --help) echo "$usage"; exit 0 ;;
    -*|"") echo "$usage" >&2; exit 2 ;;
esac
[ -n "${2:-}" ] || { echo "$usage" >&2; exit 2; }
host="$1"
place="$2"
seconds="${3:-25}"
here=$(cd "$(dirname "$0")" && pwd)
# A sanitized build's leak scan at the end of a big process takes the CPU
# for seconds and would show as a gap of the honest client.
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export ASAN_OPTIONS
dir="${TMPDIR:-/tmp}/chatflood.$$"
mkdir -p "$dir"
rss() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$1/status"; }

"$host" "$place" --server 0 --seconds $((seconds + 120)) --identity 4 --script "$here/mover.lua" > "$dir/server" 2>&1 &
server=$!
port=""
tries=0
while [ -z "$port" ] && [ $tries -lt 200 ]; do
    port=$(sed -n 's/^listening \([0-9]*\)$/\1/p' "$dir/server")
    [ -z "$port" ] && sleep 0.1
    tries=$((tries + 1))
done
[ -n "$port" ] || { cat "$dir/server"; kill $server; exit 1; }
"$host" --client "127.0.0.1:$port" --identity 4 --script "$here/honest.lua" --seconds $((seconds + 15)) \
    > "$dir/honest" 2>&1 &
honest=$!
tries=0
while ! grep -q "^moves [1-9]" "$dir/honest" && [ $tries -lt 200 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
sleep 2
before=$(rss $server)
echo "before the flood: $(tail -n 1 "$dir/honest"), server resident ${before} kB"
"$host" --client "127.0.0.1:$port" --identity 4 --script "${SPAM:-$here/spam.lua}" --seconds "$seconds" > "$dir/spam" 2>&1 &
spam=$!
most=$before
while kill -0 $spam 2>/dev/null; do
    now=$(rss $server)
    [ -n "$now" ] && [ "$now" -gt "$most" ] && most=$now
    sleep 1
done
echo "after the flood: $(grep '^moves' "$dir/honest" | tail -n 1), server resident at most ${most} kB"
echo "server memory growth: $(( (most - before) / 1024 )) MB"
grep -c "over the rate limit" "$dir/server" | sed 's/^/rate-limit log lines: /'
kill $honest $server 2>/dev/null
wait
[ -n "$KEEP" ] || rm -rf "$dir"
