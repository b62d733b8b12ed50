# Sourced by the windowed vnthost tests: waits until vntui lists the game's
# top-level "Vantor" (listing into $1), then until the screen is idle: a
# minute at most, a bound only a hang reaches, or the milliseconds $2 of a
# run that goes on while the screen stays busy.
. "$(dirname "$0")/../await.sh"

await_window() {
  await_until 480 vantor_listed "$1" || { echo "the window never came up"; exit 1; }
  "$vntui" wait-idle "${2:-60000}"
}

# Waits for a line matching the pattern ($1) in the file $2; shows the file
# and the file $3 (the errors) when none comes.
await_line() {
  await_until 480 grep -q "$1" "$2" || { echo "no '$1' among:"; cat "$2" "$3"; exit 1; }
}

# Whether vntui lists the game's window (the listing goes to $1).
vantor_listed() {
  "$vntui" windows >"$1" 2>/dev/null && grep -q '"Vantor"' "$1"
}
