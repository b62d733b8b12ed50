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

# Waits up to 10 s for a line matching the pattern ($1) in the file $2;
# shows the file and the file $3 (the errors) when none comes.
await_line() {
  tries=0
  until grep -q "$1" "$2"; do
    tries=$((tries + 1))
    [ $tries -lt 200 ] || { echo "no '$1' among:"; cat "$2" "$3"; exit 1; }
    sleep 0.05
  done
}
