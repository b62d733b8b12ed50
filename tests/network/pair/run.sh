#!/bin/sh
# Runs the serving end in the background, connects the other end to the
# port it prints, and passes when both ends pass.
pair="$1"
place="$2"
out="${TMPDIR:-/tmp}/replication_pair.$$"
"$pair" serve "$place" > "$out" 2>&1 &
server=$!
port=""
tries=0
while [ -z "$port" ] && [ $tries -lt 600 ]; do
    port=$(sed -n 's/^listening \([0-9]*\)$/\1/p' "$out")
    [ -z "$port" ] && sleep 0.1
    tries=$((tries + 1))
done
if [ -z "$port" ]; then
    cat "$out"; kill $server 2>/dev/null; rm -f "$out"; exit 1
fi
"$pair" connect "$port" "$place"
client=$?
wait $server
served=$?
echo "--- serving end"
cat "$out"
# The part renamed on the receiving end: one "<<" line for its name on the
# serving end, and no ">>" line sending it back.
id=$(sed -n 's/.*Replication: Part-\([^ ]*\)\.Name << .*/\1/p' "$out" | head -n 1)
received=$(grep -c "Part-$id\.Name << " "$out")
echoed=$(grep -c "Part:$id\.Name >> " "$out")
rm -f "$out"
echo "name change of $id: received $received, sent back $echoed"
[ $client -eq 0 ] && [ $served -eq 0 ] && [ -n "$id" ] && [ "$received" -eq 1 ] && [ "$echoed" -eq 0 ]
