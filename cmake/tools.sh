# Sourced by the tools that build and test (tools/test, tools/fuzz): the
# compiler cache settings and the one sanitized build folder that the tests
# and the fuzz targets share. Needs $root, the checkout.

# A checkout anywhere hits what another checkout compiled: paths under the
# checkout are hashed relative to it and the build folder's own path is not
# hashed (cmake/ccache-launch sets the same for builds run by hand).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# The sanitized objects of one build are about 2 GB; the cache keeps
# several checkouts' worth.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}

# build/test: clang with the address and undefined-behaviour sanitizers;
# the libraries also carry the fuzzer's coverage, so one compile of each
# serves the tests (GoogleTest) and the fuzz targets (libFuzzer).
sanitized_build=$root/build/test

# The Python the build and the tests run (the tests start it some hundreds
# of times, the X11 cases in their polls): the interpreter tools/install-deps
# installs, not whatever the PATH finds first; a version manager's shim
# costs 0.4 CPU-s a start, twenty times the interpreter's own.
python_option=()
if [[ -x /usr/bin/python3 ]]; then
  python_option=(-DPython3_EXECUTABLE=/usr/bin/python3)
fi

configure_sanitized_build() {
  local cache=$sanitized_build/CMakeCache.txt
  # A folder configured with another compiler starts over.
  if [[ -f $cache ]] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$cache"; then
    rm -rf "$cache" "$sanitized_build/CMakeFiles"
  fi
  cmake -S "$root" -B "$sanitized_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOR_SANITIZE=ON -DVANTOR_UNITY=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${python_option[@]}" >/dev/null
}

# stage NAME COMMAND...: runs the command and appends "NAME wall user sys
# status" (seconds; the CPU time of every process the command ran; the
# command's exit status) to
# $sanitized_build/ci-cost.log, which tools/ci-cost prints. The command runs
# where `set -e` does not reach into it: a shell function given here must
# return its failures itself.
stage() {
  local name=$1 start end before after status=0
  shift
  start=$(date +%s.%N)
  _children_cpu
  before=$REPLY
  "$@" || status=$?
  _children_cpu
  after=$REPLY
  end=$(date +%s.%N)
  mkdir -p "$sanitized_build"
  echo "$name $start $end $before $after $status" |
    awk '{ printf "%s %.1f %.1f %.1f %d\n", $1, $3 - $2, $6 - $4, $7 - $5, $8 }' >>"$sanitized_build/ci-cost.log"
  return "$status"
}

# Sets REPLY to "USER SYS", the seconds of the shell's finished children so
# far. `times` runs in this shell: in a subshell it would count only the
# subshell's children.
_children_cpu() {
  local file
  file=$(mktemp)
  times >"$file"
  REPLY=$(sed -n 2p "$file" | awk '{
    for (i = 1; i <= 2; i++) { split($i, t, "m"); sub("s", "", t[2]); v[i] = t[1] * 60 + t[2] }
    printf "%.2f %.2f\n", v[1], v[2] }')
  rm -f "$file"
}

# build/tsan: clang with the thread sanitizer, for the race stage: only the
# test executables whose code runs threads, and of each only the cases that
# start them (a whole executable under this sanitizer costs several times
# its address-sanitized run): "PATH FILTER", the path in the build folder.
# The render statistics feed's threaded case is not among them: it would
# bring the whole renderer into this build (about a quarter of its cost)
# for one reader thread; it runs in the address-sanitized stage.
tsan_build=$root/build/tsan
tsan_cases=(
  "tests/core_tests worker_thread*:*Thread*:StandardOut*:Security*:Name*"
  "tests/physics_tests KernelWorkers*:BodyPool*:World.APileComesOutTheSameWhenTheThreadCountChanges"
  "tests/world_tests RunService*:DataModel.*Lock*:DataModelContent.Http*"
  "tests/script_tests *"
  "tests/transport_tests *"
  "tests/network_tests *"
  "tests/platform_tests *Thread*:*Clock*:*Mutex*:*CriticalSection*:*Event*"
  "tests/platform_window_tests *"
  "tests/platform/diagnostics/platform_diagnostics_tests *"
)

# The build gets each executable's filter ("name=filter", VANTOR_RACE_FILTERS)
# and compiles only the test sources declaring a case it takes.
configure_tsan_build() {
  local entry path filters=()
  for entry in "${tsan_cases[@]}"; do
    path=${entry%% *}
    filters+=("${path##*/}=${entry#* }")
  done
  cmake -S "$root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOR_TSAN=ON -DVANTOR_UNITY=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${python_option[@]}" \
    "-DVANTOR_RACE_FILTERS=$(IFS=';'; echo "${filters[*]}")" >/dev/null
}

build_tsan_tests() {
  local entry targets=()
  configure_tsan_build || return
  for entry in "${tsan_cases[@]}"; do
    entry=${entry%% *}
    targets+=("${entry##*/}")
  done
  cmake --build "$tsan_build" --target race_canary "${targets[@]}"
}

# Runs each executable's threaded cases; the first race reported fails it.
# Sound opens no device: the sound server's client library races with its
# own thread. (The cases start no toolkit, so no accessibility bridge.)
run_tsan_tests() {
  local entry status=0
  # First the canary: its deliberate race must be reported, or the stage
  # would pass without looking.
  if (cd "$tsan_build" && TSAN_OPTIONS="halt_on_error=1" ./tests/race_canary 2>&1) | grep -q "ThreadSanitizer: data race"; then
    echo "== race canary: the sanitizer reports its deliberate race"
  else
    echo "== race canary: no race reported; the race stage is not looking" >&2
    return 1
  fi
  for entry in "${tsan_cases[@]}"; do
    echo "== ${entry%% *} --gtest_filter=${entry#* }"
    (cd "$tsan_build" &&
      ALSOFT_DRIVERS=null \
      TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp" \
        "./${entry%% *}" --gtest_brief=1 "--gtest_filter=${entry#* }") || status=1
  done
  return "$status"
}
