#!/usr/bin/env bash
# Set-up, build and run on a fresh Debian machine.
#   ./run.sh demo   install what is missing, build, run the client's main road against the stand-in servers
#   ./run.sh test   install what is missing, build, run every test, then again under ASan + UBSan, then the fuzzers
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libjsoncpp-dev libtinyxml2-dev libssl-dev libcurl4-openssl-dev libasio-dev libsqlite3-dev
  openjdk-17-jdk-headless
  libcairo2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri fonts-noto-cjk fontconfig
)

LOGS=build-logs
mkdir -p "$LOGS"

# step NAME LOG COMMAND...: one line per step; the command's output goes to LOG, and its tail is
# printed when it fails.
step() {
  local name=$1 log=$2
  shift 2
  printf '%s ... ' "$name"
  if "$@" >"$log" 2>&1; then
    echo ok
  else
    local rc=$?
    echo "FAILED (exit $rc; full log: $log)"
    tail -n 40 "$log"
    return "$rc"
  fi
}

apt_install() {  # apt_install PACKAGE...
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "$@"
}

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    step "installing ${#missing[@]} packages (${missing[*]})" "$LOGS/install.log" apt_install "${missing[@]}"
  fi
}

JOBS=$(nproc 2>/dev/null || echo 4)
export JAVA_HOME=${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}

# The plain build: the same configuration for the demo and the tests, every option named, so either
# command can run first; the demo builds only what it runs.
PLAIN_OPTS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_TESTS=ON -DZV_BENCH=ON -DZV_SANITIZE=OFF -DZV_FUZZ=OFF)
ASAN_OPTS=(-DCMAKE_BUILD_TYPE=Debug -DZV_TESTS=ON -DZV_BENCH=OFF -DZV_SANITIZE=ON -DZV_FUZZ=OFF)
FUZZ_OPTS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_TESTS=OFF -DZV_BENCH=OFF -DZV_SANITIZE=OFF -DZV_FUZZ=ON
           -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

configure() {  # configure DIR OPTIONS...
  local dir=$1
  shift
  step "configuring $dir" "$LOGS/$dir.configure.log" cmake -S . -B "$dir" -G Ninja "$@"
}

compile() {  # compile DIR [TARGET...]
  local dir=$1
  shift
  step "building $dir${1:+ ($*)}" "$LOGS/$dir.build.log" ninja -C "$dir" -j "$JOBS" "$@"
}

# run_tests DIR LOGNAME [CTEST OPTIONS...]: a run that finds no test fails.
run_tests() {
  local dir=$1 name=$2
  shift 2
  step "testing $dir" "$LOGS/$name.log" \
    env -C "$dir" ZV_LOG_QUIET=1 ctest -j "$JOBS" --output-on-failure --no-tests=error "$@" || return 1
  grep -E '^[0-9]+% tests passed' "$LOGS/$name.log" || true
}

# A sanitizer report in a fuzzer ends its run with a non-zero exit; the log is also searched, so a
# report that did not stop the program still fails.
FUZZ_ENV=(ZV_LOG_QUIET=1 ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1
          UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1)
REPORT='ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: (Address|Undefined|Leak)'

run_fuzzers() {
  local dir=build-fuzz seconds=${ZV_FUZZ_SECONDS:-60}
  configure "$dir" "${FUZZ_OPTS[@]}"
  compile "$dir"
  # Keys of the protected store stay out of the home folder.
  local keys
  keys=$(mktemp -d)
  FUZZ_ENV+=(ZV_KEYSTORE_DIR="$keys")
  # The build must stop at the first report: a target with a known fault has to fail.
  local probe="$dir/fuzz/selfcheck_halts"
  if env "${FUZZ_ENV[@]}" "$probe" -runs=100 -artifact_prefix="$LOGS/selfcheck-" >"$LOGS/fuzz-selfcheck.log" 2>&1 ||
    ! grep -qE "$REPORT" "$LOGS/fuzz-selfcheck.log"; then
    echo "the fuzz build does not stop on a sanitizer report (see $LOGS/fuzz-selfcheck.log)"
    return 1
  fi
  # Each fuzzer is single-threaded: run them side by side, each on a copy of its seed corpus.
  local names=() pids=() works=()
  for f in "$dir"/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    local name corpus work
    name=$(basename "$f")
    corpus="fuzz/corpus/${name#fuzz_}"
    work=$(mktemp -d)
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
    env "${FUZZ_ENV[@]}" "$f" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$LOGS/${name}-" "$work" >"$LOGS/$name.log" 2>&1 &
    names+=("$name")
    pids+=($!)
    works+=("$work")
  done
  echo "fuzzing ${#pids[@]} targets side by side for ${seconds}s"
  local failed=0
  for i in "${!pids[@]}"; do
    local log="$LOGS/${names[$i]}.log"
    if wait "${pids[$i]}" && ! grep -qE "$REPORT" "$log"; then
      echo "${names[$i]}: $(grep -m1 -E 'stat::number_of_executed_units' "$log" || echo done)"
    else
      echo "${names[$i]} FAILED (full log: $log):"
      grep -m1 -B2 -A30 -E "$REPORT" "$log" || tail -n 40 "$log"
      failed=1
    fi
    rm -rf "${works[$i]}"
  done
  [ ${#pids[@]} -gt 0 ] || { echo "no fuzz targets"; failed=1; }
  return $failed
}

case "${1:-}" in
  demo)
    install_missing
    configure build "${PLAIN_OPTS[@]}"
    compile build zvdemo zv-standin
    mkdir -p demo-out
    ./build/app/zvdemo --storage demo-out/storage --shots demo-out/shots "${@:2}"
    echo "demo output in $(pwd)/demo-out"
    ;;
  test)
    install_missing
    configure build "${PLAIN_OPTS[@]}"
    compile build
    run_tests build tests --timeout 300
    configure build-asan "${ASAN_OPTS[@]}"
    compile build-asan
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      run_tests build-asan tests-asan --timeout 600 -LE no_sanitize
    run_fuzzers
    ;;
  *)
    echo "usage: ./run.sh demo | ./run.sh test" >&2
    exit 2
    ;;
esac
