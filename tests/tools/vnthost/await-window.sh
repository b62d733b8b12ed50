# Sourced by the windowed vnthost tests: waits until vntui lists the game's
# top-level "Vantor" (listing into $1), then until the screen is idle.
await_window() {
  tries=0
  until "$vntui" windows >"$1" 2>/dev/null && grep -q '"Vantor"' "$1"; do
    tries=$((tries + 1))
    [ $tries -lt 400 ] || { echo "the window never came up"; exit 1; }
    sleep 0.05
  done
  "$vntui" wait-idle
}
