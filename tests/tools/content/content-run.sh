# Shared by the content runs, sourced after `set -eu` with the run's
# arguments ROOT...: sets $root, a scratch folder $work removed on exit, and
# $failures, which the checks below count in.
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Compares each file a generator wrote under WORK with the shipped file at
# the same path under SHIPPED.
compare_with_shipped() {  # WORK SHIPPED FILE...
    made_root=$1
    shipped_root=$2
    shift 2
    for made in "$@"; do
        shipped="$shipped_root/${made#"$made_root"/}"
        if ! cmp -s "$made" "$shipped"; then
            echo "$shipped differs from what its generator writes"
            failures=$((failures + 1))
        fi
    done
}

# Says MESSAGE when FILE does not exist.
expect_file() {  # FILE MESSAGE
    if [ ! -f "$1" ]; then
        echo "$2"
        failures=$((failures + 1))
    fi
}
