#!/bin/sh
# Serves the sample place with one vnthost whose abuse reports go to a
# recording HTTP listener, and joins it with two clients: player 1 says "hi",
# player 2 hears it and reports player 1. Passes when player 2 printed the
# line, player 1's own "Chatted" stayed silent, and the listener got one
# report from user 2 about the "hi" of user 1.
. "$(dirname "$0")/../serving.sh"
host="$1"
listener="$2"
place="$3"
here=$(cd "$(dirname "$0")" && pwd)
dir="${TMPDIR:-/tmp}/vnthost_chat.$$"
mkdir -p "$dir/config/Vantor"
fail=0

# The reports go to the loopback address, which only a user who switched
# the trust check off may post to.
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor]\n"SkipTrustCheck"=dword:00000001\n' \
    > "$dir/config/Vantor/registry.reg"
XDG_CONFIG_HOME="$dir/config"
export XDG_CONFIG_HOME

"$listener" 600 > "$dir/listener" 2>&1 &
recorder=$!
http=$(listening_port "$dir/listener" "$recorder")
if [ -z "$http" ]; then
    cat "$dir/listener"; kill $recorder 2>/dev/null; rm -rf "$dir"; exit 1
fi
url="http://127.0.0.1:$http/r"
printf 'game:FindFirstChild("Players"):SetAbuseReportUrl("%s")\n' "$url" > "$dir/url.lua"

# Each process runs until the test has seen what it waits for and stops it
# (SIGTERM ends a game as if its time had passed, and the listener with its
# count); their seconds are a bound only a hang reaches.
"$host" "$place" --server 0 --seconds 600 --identity 4 --script "$dir/url.lua" > "$dir/server" 2>&1 &
server=$!
trap 'kill $recorder $server 2>/dev/null || true' EXIT
wait_for_port

"$host" --client "127.0.0.1:$port" --identity 4 --script "$here/client1.lua" --seconds 600 > "$dir/client1" 2>&1 &
first=$!
"$host" --client "127.0.0.1:$port" --identity 4 --script "$here/client2.lua" --seconds 600 > "$dir/client2" 2>&1 &
second=$!
trap 'kill $recorder $first $second $server 2>/dev/null || true' EXIT
# Player 1 has spoken, player 2 has reported it (or either gave up), and the
# server has posted the report.
await_until 300 grep -q '^said hi\|^player 2 never came' "$dir/client1" || echo "client 1 is still waiting"
await_until 300 grep -q '^reported player 1\|^nothing heard\|^player 1 never came' "$dir/client2" ||
    echo "client 2 is still waiting"
if grep -q '^reported player 1' "$dir/client2"; then
    await_until 120 grep -q 'Posted abuse report to' "$dir/server" || echo "the server did not post the report"
fi
kill -TERM $first; wait $first
client1=$?
kill -TERM $second; wait $second
client2=$?
kill -TERM $server; wait $server
served=$?
kill -TERM $recorder 2>/dev/null
wait $recorder
trap - EXIT
show server client1 client2 listener

ended "client 1" $client1 0
ended "client 2" $client2 0
ended server $served 0

expect "$dir/client1" "said hi"
refuse "$dir/client1" "own Chatted fired"
if grep -qx "hi" "$dir/client2"; then echo "ok: client 2 printed hi"; else echo "MISSING in client2: hi"; fail=1; fi
expect "$dir/client2" "reported player 1"
expect "$dir/server" "Posted abuse report to $url"
expect "$dir/listener" "requests 1"
expect "$dir/listener" "POST /r"
expect "$dir/listener" '<report userID="2">'
expect "$dir/listener" '<comment>spam</comment>'
expect "$dir/listener" '<messages>'
if grep -qE '<message userID="1" guid="\{[0-9A-F-]{36}\}">hi</message>' "$dir/listener"; then
    echo "ok: the report holds the hi of user 1"
else
    echo "MISSING in listener: the hi line of user 1"; fail=1
fi
rm -rf "$dir"
exit $fail
