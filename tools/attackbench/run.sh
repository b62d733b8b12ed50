#!/bin/sh
# A measurement by hand of one attack on a served place beside an honest
# player: serves the sample place (a brick moves every step), joins an
# honest client that reports the longest gap between the brick's moves it
# received, then runs attackbench's ATTACK for SECONDS with its OPTIONS, and
# a second honest client that joins while the attack goes on. Prints the
# server's resident memory before the attack and at most during it, the
# honest clients' last reports and the attack's last line.
#
#     tools/attackbench/run.sh VNTHOST ATTACKBENCH PLACE ATTACK [SECONDS] [OPTIONS...]
#
# KEEP=1 keeps the outputs.
usage="usage: tools/attackbench/run.sh VNTHOST ATTACKBENCH PLACE ATTACK [SECONDS] [OPTIONS...]
Runs one hostile client's attack on a served place and reports what the server's memory and honest players saw."
case "${1:-}" in
    --help) echo "$usage"; exit 0 ;;
    -*|"") echo "$usage" >&2; exit 2 ;;
esac
[ -n "${4:-}" ] || { echo "$usage" >&2; exit 2; }
host="$1"
bench="$2"
place="$3"
attack="$4"
seconds="${5:-30}"
shift 4
[ $# -gt 0 ] && shift
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../chatflood"
# A sanitized build's leak scan at the end of a big process takes the CPU
# for seconds and would show as a gap of the honest client.
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export ASAN_OPTIONS
password=attackbench
dir="${TMPDIR:-/tmp}/attackbench.$$"
mkdir -p "$dir"
rss() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$1/status"; }
waitfor() {
    tries=0
    while ! grep -q "$1" "$2" && [ $tries -lt 300 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
}

"$host" "$place" --server 0 --seconds $((seconds + 120)) --identity 4 --version $password \
    --script "$scripts/mover.lua" > "$dir/server" 2>&1 &
server=$!
waitfor "^listening [0-9]" "$dir/server"
port=$(sed -n 's/^listening \([0-9]*\)$/\1/p' "$dir/server")
[ -n "$port" ] || { cat "$dir/server"; kill $server; exit 1; }
"$host" --client "127.0.0.1:$port" --identity 4 --version $password --script "$scripts/honest.lua" \
    --seconds $((seconds + 30)) > "$dir/honest" 2>&1 &
honest=$!
waitfor "^moves [1-9]" "$dir/honest"
sleep 2
before=$(rss $server)
echo "before the attack: $(grep '^moves' "$dir/honest" | tail -n 1), server resident ${before} kB"
"$bench" --port="$port" --password=$password --attack="$attack" --seconds="$seconds" "$@" > "$dir/attack" 2>&1 &
attacker=$!
sleep $((seconds / 3))
"$host" --client "127.0.0.1:$port" --identity 4 --version $password --script "$scripts/honest.lua" \
    --seconds $((seconds - seconds / 3 + 10)) > "$dir/late" 2>&1 &
late=$!
most=$before
while kill -0 $attacker 2>/dev/null; do
    now=$(rss $server)
    [ -n "$now" ] && [ "$now" -gt "$most" ] && most=$now
    sleep 1
done
after=$(rss $server)
echo "after the attack: $(grep '^moves' "$dir/honest" | tail -n 1), server resident at most ${most} kB, ${after} kB at its end"
echo "server memory growth: $(( (most - before) / 1024 )) MB"
echo "a player joining during the attack: $(grep '^moves' "$dir/late" | tail -n 1)"
tail -n 1 "$dir/attack"
kill $honest $late $server 2>/dev/null
wait
[ -n "$KEEP" ] || rm -rf "$dir"
