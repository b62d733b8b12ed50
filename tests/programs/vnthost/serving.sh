# Shared by the runs that serve a place with one vnthost and join it with
# others; sourced by their run.sh, which set $dir, $server and $fail first.

. "$(dirname "$0")/../await.sh"

# Waits for a "listening PORT" line in the file and prints PORT; prints
# nothing when the process (when its id is given) ends without one, or
# after two minutes.
listening_port() {  # file, process id
    await_until 120 listening_or_ended "$1" "${2:-}" && sed -n 's/^listening \([0-9]*\)$/\1/p' "$1"
}
listening_or_ended() {  # file, process id
    grep -q '^listening [0-9]*$' "$1" || { [ -n "$2" ] && ! kill -0 "$2" 2>/dev/null; }
}

# Waits for the server's port and sets $port; without it, shows what the
# server printed and ends the run as failed.
wait_for_port() {
    port=$(listening_port "$dir/server" "$server")
    if [ -z "$port" ]; then
        cat "$dir/server"; kill $server 2>/dev/null; rm -rf "$dir"; exit 1
    fi
}

# The checks of a run's output; a failed one sets $fail.
expect() {  # file, fixed text
    if grep -qF -- "$2" "$1"; then echo "ok: $2"; else echo "MISSING in $(basename "$1"): $2"; fail=1; fi
}
refuse() {  # file, fixed text
    if grep -qF -- "$2" "$1"; then echo "FORBIDDEN in $(basename "$1"): $2"; fail=1; else echo "ok, absent: $2"; fi
}

# Shows what each named output file of the run holds.
show() {  # file names in $dir
    for f in "$@"; do echo "--- $f"; cat "$dir/$f"; done
    echo "---"
}

# Checks how a process ended.
ended() {  # what, status, expected status
    [ "$2" -eq "$3" ] || { echo "$1 ended with $2"; fail=1; }
}
