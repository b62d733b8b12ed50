#!/bin/sh
# vntprobe device's text and sky under Xvfb: a white "I" of the shipped
# font over the clear colour; the default sky at noon (blue above, paler
# at the horizon, the ground below), black at midnight and dim at dawn.
set -eu
probe=$1
out=$2
mkdir -p "$out"
log="$out/sky.log"
fail() { echo "FAIL: $1"; exit 1; }
# The colour of a probe as "R G B".
colour() { sed -n "s/^probe $1 = //p" "$out/$2"; }
# Succeeds when the colour's channels satisfy an awk condition on r, g, b.
check() { echo "$1" | awk "{ r = \$1; g = \$2; b = \$3; exit !($2) }"; }

"$probe" device --size 320x240 --log "$log" --clear 0,0,1 --text "I" 20,20 --probe 24,29 --probe 10,10 \
    --probe 40,29 > "$out/text.txt"
cat "$out/text.txt"
# The stroke of "I" runs down 4.5 pixels right of the pen.
check "$(colour 24,29 text.txt)" 'r > 180 && g > 180 && b > 180' || fail "no white stroke of I"
[ "$(colour 10,10 text.txt)" = "0 0 255" ] || fail "the text drew outside its cell"
[ "$(colour 40,29 text.txt)" = "0 0 255" ] || fail "the text drew past its advance"

for time in 43200 0 21000; do
    "$probe" device --size 320x240 --log "$log" --sky $time --probe 160,10 --probe 160,120 --probe 160,230 \
        > "$out/sky-$time.txt"
    cat "$out/sky-$time.txt"
done
check "$(colour 160,10 sky-43200.txt)" 'b > r + 60 && b > 180' || fail "the noon sky is not blue above"
check "$(colour 160,120 sky-43200.txt)" 'r > 150 && b > 200' || fail "the noon horizon is not pale"
check "$(colour 160,230 sky-43200.txt)" 'g > b && r < 160' || fail "the noon ground is not below"
[ "$(colour 160,10 sky-0.txt)" = "0 0 0" ] || fail "the midnight sky is not black"
check "$(colour 160,120 sky-21000.txt)" 'r > 10 && r < 80 && b < 10' || fail "the dawn sky is not dim and warm"
grep -q '^frame triangles=[0-9]* fps=' "$out/sky-0.txt" || fail "no frame line"
if "$probe" device --size 320x240 --log "$log" --sky noon --probe 1,1 2>/dev/null; then fail "a bad time was accepted"; fi
if "$probe" device --size 320x240 --log "$log" --text "I" 1 --probe 1,1 2>/dev/null; then fail "a bad place was accepted"; fi
echo ok
