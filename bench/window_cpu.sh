#!/usr/bin/env bash
# The window's CPU cost under Xvfb (1280x1024, no GPU: Mesa's llvmpipe where GL is used):
# the launcher's whole process, every thread of it (the GL driver's included), from
# utime + stime in /proc/PID/stat over a fixed interval, as a percentage of one core.
# Three moments at each window size: a still title screen (the credits waiting for a key),
# the fades (the credits fading out and the motto fading in, a palette change every 100 ms)
# and the scene at the default 70 frames per second. The scene is reached with a key
# script that passes both title screens; with xdotool the title sequence is fast-forwarded
# (Alt+F12) until the scene's first frame and the window is back at 70 fps before measuring.
# The X server's CPU over the same interval is shown beside it: what presenting costs there.
#
# usage: bench/window_cpu.sh [BINARY]   (default: builds build-bench/app/taedquen, Release)
# environment: SECONDS_MEASURED (default 10), SIZES (default "1280x960 640x480"),
# MOMENTS (default "title fades scene"), anything SDL or Mesa reads (SDL_RENDER_DRIVER,
# LP_NUM_THREADS, ...) passes through to the window.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${SECONDS_MEASURED:-10}"
sizes="${SIZES:-1280x960 640x480}"
moments="${MOMENTS:-title fades scene}"

if [ $# -ge 1 ]; then
  binary="$(realpath "$1")"
else
  build="$top/build-bench"
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAEDQUEN_TESTS=OFF >/dev/null
  cmake --build "$build" -j8 --target taedquen >/dev/null
  binary="$build/app/taedquen"
fi
[ -x "$binary" ] || { echo "window_cpu: no program at $binary" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "window_cpu: needs Xvfb (scripts/setup --test)" >&2; exit 2; }

scratch="$(mktemp -d)"
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# An X server of our own on a free display number, which it writes once it takes clients.
mkfifo "$scratch/display"
exec {display_fd}<>"$scratch/display"
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 -u "$display_fd" number || { echo "window_cpu: Xvfb did not start" >&2; exit 1; }
exec {display_fd}>&-
export DISPLAY=":$number"

ticks_per_second="$(getconf CLK_TCK)"
# utime + stime of the whole process (all its threads), in clock ticks.
cpu_ticks() {
  # The command name (field 2) may hold spaces: count the fields after its ')'.
  local stat
  stat="$(cat "/proc/$1/stat")"
  stat="${stat##*) }"
  set -- $stat
  echo $((${12} + ${13}))
}

# Waits up to $2 seconds for a file to appear.
wait_for_file() {
  local i
  for ((i = 0; i < $2 * 20; i++)); do
    [ -e "$1" ] && return 0
    kill -0 "$program_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

window_id() {
  xdotool search --name '^taedquen' 2>/dev/null | head -1 || true
}

# Runs the window at size $1 to moment $2 and prints its CPU over the measured interval.
measure() {
  local size="$1" moment="$2" keys=() settle=3 first="$scratch/first.png"
  rm -f "$first"
  case "$moment" in
    title) ;;
    # The key passes the credits: 6.4 s fading out, then 6.4 s of the motto fading in.
    fades) keys=(--keys t1500:Space); settle=2 ;;
    scene) keys=(--keys t1500:Space,t1500:Space --screenshot "f1=$first") ;;
  esac
  "$binary" --window-size "$size" "${keys[@]}" >"$scratch/out" 2>"$scratch/err" &
  program_pid=$!
  if [ "$moment" = scene ]; then
    local fast=""
    if command -v xdotool >/dev/null; then
      local i id=""
      for ((i = 0; i < 100; i++)); do
        id="$(window_id)"
        [ -n "$id" ] && break
        sleep 0.1
      done
      # Past the start-up pause before the keys are typed, then as fast as the host goes.
      sleep 2
      [ -n "$id" ] && xdotool key --window "$id" alt+F12 && fast="$id"
    fi
    wait_for_file "$first" 120 || { echo "window_cpu: the scene never came" >&2; exit 1; }
    if [ -n "$fast" ]; then
      xdotool key --window "$(window_id)" alt+F12
    fi
  fi
  sleep "$settle"
  kill -0 "$program_pid" 2>/dev/null || { echo "window_cpu: the window ended:" >&2
    cat "$scratch/err" >&2; exit 1; }
  local before after threads server_before server_after
  before="$(cpu_ticks "$program_pid")"
  server_before="$(cpu_ticks "$xvfb_pid")"
  sleep "$seconds"
  after="$(cpu_ticks "$program_pid")"
  server_after="$(cpu_ticks "$xvfb_pid")"
  threads="$(ls "/proc/$program_pid/task" | wc -l)"
  kill -INT "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
  awk -v t=$((after - before)) -v x=$((server_after - server_before)) \
      -v hz="$ticks_per_second" -v s="$seconds" -v size="$size" -v moment="$moment" \
      -v threads="$threads" 'BEGIN {
        printf "%-9s  %-6s  %6.1f%%  %9.1f%%  %7d\n", size, moment, 100 * t / hz / s,
               100 * x / hz / s, threads }'
}

echo "CPU in % of one core over ${seconds} s, Xvfb 1280x1024x24: $binary"
echo "window     moment  program  X server  threads"
for size in $sizes; do
  for moment in $moments; do
    measure "$size" "$moment"
  done
done
