#!/bin/sh
# vntprobe device under Xvfb: the log of the device's start (its section,
# the driver texts, the depth request of 24 bits with a minimum of 16, the
# closing line), a rectangle in 2D at the top left over the clear colour,
# and one frame line per frame with the quad's two triangles.
set -eu
probe=$1
out=$2
mkdir -p "$out"
log="$out/device.log"
"$probe" device --size 320x240 --log "$log" --clear 0,0,1 --rect2d 0,0,10,10,1,0,0 \
    --probe 2,2 --probe 317,237 --frames 2 > "$out/device.txt"
cat "$out/device.txt"
fail() { echo "FAIL: $1"; exit 1; }
grep -qx 'probe 2,2 = 255 0 0' "$out/device.txt" || fail "the rectangle is not at the top left"
grep -qx 'probe 317,237 = 0 0 255' "$out/device.txt" || fail "the clear colour is not at the bottom right"
[ "$(grep -c '^frame triangles=2 fps=[0-9.]*$' "$out/device.txt")" = 2 ] || fail "two frame lines of 2 triangles"
grep -qx '    ###    Initialization    ###' "$log" || fail "no Initialization section"
grep -q '^GL Vendor:      .' "$log" || fail "no vendor line"
grep -q '^GL Renderer:    .' "$log" || fail "no renderer line"
grep -qx 'Done initializing RenderDevice.' "$log" || fail "no closing line"
grep -Eq '^Depth +16 bits +24 bits +[0-9]+ bits +ok$' "$log" || fail "depth is not 16 minimum, 24 desired"
# Bad input is refused with the usage, not drawn.
if "$probe" device --size 0x0 --log "$log" --probe 1,1 2>/dev/null; then fail "a 0x0 window was accepted"; fi
if "$probe" device --size 320x240 --log "$log" --probe 400,1 2>/dev/null; then fail "a probe outside was accepted"; fi
echo ok
