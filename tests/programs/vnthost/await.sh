# Sourced by the vnthost runs: they wait for the state they check, never for
# a fixed time.

# Runs the command ($2...) every 50 ms until it succeeds and returns 0;
# returns 1 once $1 seconds have passed, a bound that only a hang reaches.
await_until() {  # seconds, command...
  await_end=$(($(date +%s) + $1))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$await_end" ] || return 1
    sleep 0.05
  done
}
