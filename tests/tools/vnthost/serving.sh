# Shared by the runs that serve a place with one vnthost and join it with
# others; sourced by their run.sh, which set $dir and $server first.

# Waits up to 20 s for the server's "listening PORT" line and sets $port;
# without it, shows what the server printed and ends the run as failed.
wait_for_port() {
    port=""
    tries=0
    while [ -z "$port" ] && [ $tries -lt 200 ]; do
        port=$(sed -n 's/^listening \([0-9]*\)$/\1/p' "$dir/server")
        [ -z "$port" ] && sleep 0.1
        tries=$((tries + 1))
    done
    if [ -z "$port" ]; then
        cat "$dir/server"; kill $server 2>/dev/null; rm -rf "$dir"; exit 1
    fi
}
