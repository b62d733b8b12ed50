#!/bin/sh
# vntprobe gui on the solo-player place: the fixture is what its generator
# writes; the game HUD's nine panels join the GUI root in order, the main
# menu is a row of five 100 x 20 entries at the top-left, and the statistics
# panels exist.
#     hud.sh VNTPROBE FIXTURE GENERATOR
set -eu
. "$(dirname "$0")/fixture.sh"

"$probe" gui "$fixture" --size 1024x768 --player P --dump >"$work/dump" 2>/dev/null || fail "the probe failed"

# The panels, in the order they appear in the depth-first listing.
panels=$(grep -oE '^item (StatsHud1|StatsHud2|ChatHud|ChatMenuPanel|ScoreHud|HealthHud|MainMenu|RightPalette|ControlHud) ' \
         "$work/dump" | cut -d' ' -f2 | tr '\n' ' ')
[ "$panels" = "StatsHud1 StatsHud2 ChatHud ChatMenuPanel ScoreHud HealthHud MainMenu RightPalette ControlHud " ] ||
    fail "the HUD panels are not listed in order: $panels"

grep -q '^item MainMenu 0,0 500x20 ' "$work/dump" || fail "the main menu is not 500 x 20 at the top-left: $(grep MainMenu "$work/dump")"
for entry in Tools Insert Fullscreen 'Help\.\.\.'; do
    grep -qE "^item $entry [0-9]+,0 100x20 " "$work/dump" || fail "no 100 x 20 entry $entry in the main menu"
done

[ "$failures" -eq 0 ] || exit 1
echo "the HUD is listed in order"
