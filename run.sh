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

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

JOBS=$(nproc 2>/dev/null || echo 4)
export JAVA_HOME=${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}

build() {  # build DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
  ninja -C "$dir" -j "$JOBS"
}

run_fuzzers() {
  local dir=build-fuzz seconds=${ZV_FUZZ_SECONDS:-60}
  build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_FUZZ=ON -DZV_TESTS=OFF -DZV_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  # Each fuzzer is single-threaded: run them side by side, each on a copy of its seed corpus.
  local names=() pids=() works=()
  for f in "$dir"/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    local name corpus work
    name=$(basename "$f")
    corpus="fuzz/corpus/${name#fuzz_}"
    work=$(mktemp -d)
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
    echo "== fuzzing $name for ${seconds}s"
    ZV_LOG_QUIET=1 "$f" -max_total_time="$seconds" -print_final_stats=1 "$work" >"$dir/$name.log" 2>&1 &
    names+=("$name")
    pids+=($!)
    works+=("$work")
  done
  local failed=0
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
      echo "${names[$i]}: $(grep -m1 -E 'stat::number_of_executed_units' "$dir/${names[$i]}.log" || echo done)"
    else
      echo "${names[$i]} FAILED:"
      tail -40 "$dir/${names[$i]}.log"
      failed=1
    fi
    rm -rf "${works[$i]}"
  done
  [ ${#pids[@]} -gt 0 ] || echo "no fuzz targets"
  return $failed
}

case "${1:-}" in
  demo)
    install_missing
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_TESTS=OFF -DZV_BENCH=OFF
    mkdir -p demo-out
    ./build/app/zvdemo --storage demo-out/storage --shots demo-out/shots "${@:2}"
    echo "demo output in $(pwd)/demo-out"
    ;;
  test)
    install_missing
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    (cd build && ZV_LOG_QUIET=1 ctest -j "$JOBS" --output-on-failure --timeout 300)
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON -DZV_BENCH=OFF
    (cd build-asan && ZV_LOG_QUIET=1 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest -j "$JOBS" --output-on-failure --timeout 600 -LE no_sanitize)
    run_fuzzers
    ;;
  *)
    echo "usage: ./run.sh demo | ./run.sh test" >&2
    exit 2
    ;;
esac
