#!/bin/sh
# The shipped font and celestial sky files are what make-content writes.
#     celestial.sh MAKE_CONTENT ROOT
set -eu
generator=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$generator" "$work"
failures=0
for made in "$work"/fonts/* "$work"/sky/*; do
    shipped="$root/content/${made#"$work"/}"
    if ! cmp -s "$made" "$shipped"; then
        echo "$shipped differs from what make-content writes"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "the font and sky files match make-content"
