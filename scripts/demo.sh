#!/usr/bin/env bash
# Try Tavrel: builds and installs it, then builds the example hosts and
# plug-ins from the installed tree against the installed library, lays them
# out as a host ships (WebPlugins beside the program), and reads real feeds
# through them: a loopback HTTP server of the demo's own serves feeds in
# several formats, scripts and encodings (and some that fail), and the feed
# host reads its subscription list through the feed plug-in. Then the toy
# host walks through every call, and tavrel-probe shows its view of the same
# folder. Installs whatever is missing.
#
#   scripts/demo.sh            on Linux
#   scripts/demo.sh windows    32-bit Tavrel.dll and the plug-ins, under Wine
#   scripts/demo.sh windows64  64-bit Tavrel.dll and the plug-ins, under Wine
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh

target=${1:-linux}
configure=(-DCMAKE_BUILD_TYPE=Release -DTAVREL_BUILD_TESTS=OFF
  -DTAVREL_BUILD_BENCHMARKS=OFF)
run=()
toolchain=""
case $target in
linux) ;;
windows)
  toolchain=i686-w64-mingw32.cmake
  run=(wine)
  ;;
windows64)
  toolchain=x86_64-w64-mingw32.cmake
  # wine64 itself: the wine launcher fails on long program paths (Wine 8).
  run=(/usr/lib/wine/wine64)
  ;;
*)
  echo "usage: scripts/demo.sh [linux|windows|windows64]" >&2
  exit 2
  ;;
esac
[[ -z $toolchain ]] || configure+=(-DCMAKE_TOOLCHAIN_FILE=cmake/$toolchain)

echo "== the $target demo: every step is logged under build/logs"
step "installing the build tools" scripts/install-deps.sh \
  "${target/windows64/windows}"
if [[ -n $toolchain ]]; then
  source scripts/wine-session.sh
fi

build=build/demo-build-$target
demo=$PWD/build/demo-$target
examples_build=build/demo-examples-$target
step "configuring the $target build" cmake -S . -B "$build" "${configure[@]}"
step "building Tavrel for $target" cmake --build "$build" -j"$(nproc)"
rm -rf "$demo" "$examples_build"
step "installing into $demo" cmake --install "$build" --prefix "$demo"

# The examples as a user builds them: from the installed tree, against the
# installed package, then installed beside the probe.
examples_configure=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_PREFIX_PATH=$demo")
if [[ -n $toolchain ]]; then
  examples_configure+=(
    "-DCMAKE_TOOLCHAIN_FILE=$demo/lib/cmake/Tavrel/$toolchain")
fi
step "configuring the examples" cmake -S "$demo/share/tavrel/examples" \
  -B "$examples_build" "${examples_configure[@]}"
step "building the examples" cmake --build "$examples_build" -j"$(nproc)"
step "installing the examples into $demo" \
  cmake --install "$examples_build" --prefix "$demo"

exe=""
[[ -z $toolchain ]] || exe=.exe
# run_shown PROGRAM ARG...: runs it in $demo/bin as a person would; its exit
# status is shown, and left in $status.
run_shown() {
  echo
  echo "\$ $(basename "$1") ${*:2}"
  status=0
  (cd "$demo/bin" && "${run[@]}" "$@") || status=$?
  [[ $status -eq 0 ]] || echo "(exit status $status)"
}

# expect_success WHAT: stops the demo when the last program run failed.
expect_success() {
  if [[ $status -ne 0 ]]; then
    echo "$script_name: $1 failed (exit $status); its output is above" >&2
    exit 1
  fi
}

echo "Tavrel installed in $demo; the example hosts and plug-ins in $demo/bin:"
(cd "$demo/bin" && ls -d tavrel-*-host* WebPlugins/*)

# The feeds, on a loopback server that stops with the demo.
feeds=$PWD/build/demo-feeds-$target
rm -rf "$feeds"
mkdir -p "$feeds/root"
step "starting the feed server" python3 scripts/feed_server.py \
  --root "$feeds/root" --port-file "$feeds/port" --pid-file "$feeds/pid" \
  --detach --lifetime 900
at_exit 'kill "$(cat "$feeds/pid")" 2>/dev/null || true'
address=http://127.0.0.1:$(cat "$feeds/port")
step "writing the feeds" python3 scripts/sample_feeds.py --root "$feeds/root" \
  --base-url "$address" --seed "$RANDOM" \
  --opml "$demo/bin/subscriptions.opml" \
  --config "$demo/bin/WebPlugins/feed.conf"
echo
echo "The feed server at $address serves these feeds, and the feed plug-in's"
echo "feed.conf names its sites:"
(cd "$feeds/root" && ls)
cat "$demo/bin/WebPlugins/feed.conf"

run_shown ./tavrel-feed-host$exe
expect_success "the feed host"

echo
echo "The same as JSON, one line a feed and one for the refresh:"
run_shown ./tavrel-feed-host$exe --json
expect_success "the feed host"

run_shown ./tavrel-example-host$exe
expect_success "the example host"

echo
echo "What tavrel-probe makes of the same folder:"
probe=./tavrel-probe$exe
run_shown $probe
run_shown $probe route https://news.example.com/world/rss
run_shown $probe route https://podcasts.example.net/show/42
run_shown $probe route https://unknown.example/feed
run_shown $probe call ParseFinalURL feed://news.example.org/rss 128
run_shown $probe pages
run_shown $probe lint
