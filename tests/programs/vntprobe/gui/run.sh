#!/bin/sh
# vntprobe gui on the three-bin place: the fixture is what its generator
# writes; the number keys pick a slot at the step (a key past the last slot
# is not taken); a click on a slot picks it; bad input is refused.
#     run.sh VNTPROBE FIXTURE GENERATOR
set -eu
. "$(dirname "$0")/fixture.sh"

slots() {
    "$probe" gui "$fixture" --size 1024x768 --player P "$@" --dump 2>/dev/null | grep -E '^(slot|key) '
}

[ "$(slots --key 2)" = "key 2 taken=1
slot 1 Hammer selected=0
slot 2 Clone selected=1
slot 3 Script selected=0" ] || fail "--key 2 does not select the second slot alone: $(slots --key 2)"

[ "$(slots --key 4)" = "key 4 taken=0
slot 1 Hammer selected=0
slot 2 Clone selected=0
slot 3 Script selected=0" ] || fail "--key 4 is taken or selects something: $(slots --key 4)"

# Slots are 102.144 pixels square at the bottom-left of 1024 x 768; two
# clicks before the step apply the last, and a key after it replaces it.
[ "$(slots --mouse 'click 50,700; move 250,700; down 250,700; up' | grep selected=1)" = "slot 3 Script selected=1" ] ||
    fail "the last of two clicks is not the one applied"
[ "$(slots --mouse 'click 50,700' --key 2 | grep selected=1)" = "slot 2 Clone selected=1" ] ||
    fail "a key after a click does not replace the pick"

# Without a player there is no bar.
[ -z "$("$probe" gui "$fixture" --size 800x600 --dump 2>/dev/null | grep '^slot')" ] || fail "slots without a player"

for bad in "--size 0x5" "--size 10" "--key 22" "--mouse jump" "--frobnicate"; do
    # shellcheck disable=SC2086
    if "$probe" gui "$fixture" --size 800x600 $bad --dump >/dev/null 2>&1; then
        fail "accepted: $bad"
    fi
done
if "$probe" gui "$work/none.vntl" --size 800x600 --dump >/dev/null 2>&1; then
    fail "accepted a missing place"
fi

[ "$failures" -eq 0 ] || exit 1
echo "vntprobe gui: slots, keys and clicks as expected"
