# Sourced by the windowed vnthost tests: waits until vntui lists the game's
# top-level "Vantor" (listing into $1), then gives the screen a minute (or
# the milliseconds $2) to become idle. A game that keeps drawing (a loaded
# machine's frames take longer than the game's steps) is not an error here:
# every case goes on to wait for the state it checks.
. "$(dirname "$0")/../await.sh"

await_window() {
  await_until 480 vantor_listed "$1" || { echo "the window never came up"; exit 1; }
  "$vntui" wait-idle "${2:-60000}" || true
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
