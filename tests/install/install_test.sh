#!/usr/bin/env bash
# The install into a fresh prefix: the layout, the desktop entries as the
# desktop's validator reads them, the MIME types as the desktop's file
# information reports them (by name and by contents), the automation
# service file and the manual page as `man` renders it; then the uninstall
# by the install's manifest leaves the prefix empty.
#
#     tests/install/install_test.sh BUILD_FOLDER
set -euo pipefail
build=$1
prefix=$(mktemp -d /tmp/vantor_install_XXXXXX)
work=$(mktemp -d /tmp/vantor_install_files_XXXXXX)
trap 'rm -rf "$prefix" "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }

for f in bin/vantor share/vantor/AppSettings.xml share/vantor/content/places/Sample.vntl \
         share/applications/org.vantor.Studio.desktop share/applications/org.vantor.Player.desktop \
         share/mime/packages/org.vantor.xml share/dbus-1/services/org.vantor.Automation.service \
         share/man/man1/vantor.1; do
  [[ -s $prefix/$f ]] || fail "$f is not installed"
done
[[ -x $prefix/bin/vantor ]] || fail "bin/vantor is not executable"
for size in 16 32 48 64 128 256; do
  for icon in apps/vantor mimetypes/application-x-vantor-place mimetypes/application-x-vantor-model; do
    png=$prefix/share/icons/hicolor/${size}x${size}/$icon.png
    # A PNG of the folder's size: the IHDR's width and height.
    dims=$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
    [[ $dims == "${size}x${size}" ]] || fail "$png is not a ${size}x${size} image ($dims)"
  done
done

for entry in org.vantor.Studio org.vantor.Player; do
  desktop-file-validate "$prefix/share/applications/$entry.desktop" || fail "$entry.desktop does not validate"
done
grep -qx 'Exec=vantor %f' "$prefix/share/applications/org.vantor.Studio.desktop" || fail "the studio's Exec line"
grep -qx 'Exec=vantor --play %f' "$prefix/share/applications/org.vantor.Player.desktop" || fail "the player's Exec line"

# The MIME types as the desktop sees them, from the installed database only.
XDG_DATA_DIRS="$prefix/share" update-mime-database "$prefix/share/mime"
place=$prefix/share/vantor/content/places/Sample.vntl
cp "$place" "$work/x.vntl"
cp "$place" "$work/renamed"
printf 'VNT_\001\002binary place' >"$work/older"
printf '<?xml version="1.0"?>\n<vantor version="4"></vantor>\n' >"$work/declared"
cp "$place" "$work/gun.vntm"
printf 'plain text\n' >"$work/note"
type_of() {
  env -u XDG_DATA_HOME XDG_DATA_HOME="$work/nohome" XDG_DATA_DIRS="$prefix/share" \
    gio info -a standard::content-type "$1" 2>/dev/null | sed -n 's/^ *standard::content-type: //p'
}
while read -r file expected; do
  got=$(type_of "$work/$file")
  [[ $got == "$expected" ]] || fail "$file is '$got', not '$expected'"
done <<'CASES'
x.vntl application/x-vantor-place
renamed application/x-vantor-place
older application/x-vantor-place
declared application/x-vantor-place
gun.vntm application/x-vantor-model
CASES
[[ $(type_of "$work/note") != application/x-vantor-place ]] || fail "plain text is taken for a place"

# The automation server's service file starts the installed program.
grep -qx "Exec=$prefix/bin/vantor /Automation" "$prefix/share/dbus-1/services/org.vantor.Automation.service" ||
  fail "the service file's Exec line: $(cat "$prefix/share/dbus-1/services/org.vantor.Automation.service")"
grep -qx "Name=org.vantor.Automation" "$prefix/share/dbus-1/services/org.vantor.Automation.service" ||
  fail "the service file's Name line"

# The manual page renders and names the switches of --help.
MANWIDTH=80 man -P cat -l "$prefix/share/man/man1/vantor.1" >"$work/man.txt" 2>"$work/man.err" ||
  fail "man cannot render the page: $(cat "$work/man.err")"
[[ ! -s $work/man.err ]] || fail "man warns: $(cat "$work/man.err")"
for word in --server --join -Script /Automation SYNOPSIS DESCRIPTION AppSettings.xml; do
  grep -q -- "$word" "$work/man.txt" || fail "the manual page does not name $word"
done

# Uninstall: every file the manifest lists goes, and nothing is left.
xargs -d '\n' rm -f <"$build/install_manifest.txt"
# (The MIME database that update-mime-database built is the desktop's
# cache, not the install's.)
left=$(find "$prefix" -type f -not -path "$prefix/share/mime/*" | head -5)
[[ -z $left ]] || fail "files left after the uninstall: $left"

if [[ $failures -gt 0 ]]; then
  echo "install: $failures checks failed"
  exit 1
fi
echo "install: all checks passed"
