#!/bin/sh
# Saves the sample place with a hat added, under two registries: with the
# DWORD value "OverrideLockViewGamelayout" equal to 1 the hat is written in
# full, with another value as an outside reference only.
host="$1"
place="$2"
here=$(cd "$(dirname "$0")" && pwd)
dir="${TMPDIR:-/tmp}/vnthost_layout.$$"
fail=0
for case in on:00000001 off:00000002; do
    name=${case%%:*}
    mkdir -p "$dir/$name/Vantor"
    printf '[HKEY_CURRENT_USER\\Software\\VANTOR Corporation\\Vantor]\n"OverrideLockViewGamelayout"=dword:%s\n' \
        "${case#*:}" > "$dir/$name/Vantor/registry.reg"
    if ! XDG_CONFIG_HOME="$dir/$name" "$host" "$place" --script "$here/hat.lua" --seconds 0 --save "$dir/$name.vntl" \
            > "$dir/$name.out" 2>&1; then
        echo "$name: the host failed"; cat "$dir/$name.out"; fail=1
    fi
done
if grep -q 'class="Hat"' "$dir/on.vntl"; then echo "ok: written in full"; else
    echo "MISSING: the hat in full with the override"; fail=1; fi
if grep -q 'class="Hat"' "$dir/off.vntl"; then echo "the hat was written in full without the override"; fail=1; else
    echo "ok: an outside reference without the override"; fi
grep -q '<External>VNT' "$dir/off.vntl" || { echo "MISSING: the outside reference"; fail=1; }
rm -rf "$dir"
exit $fail
