# Sourced by the run.sh scripts of benchmarks that open windows: when DISPLAY is
# unset, starts Xvfb on the first free display from :99 up (a screen big enough
# for a 720x1280 window) and stops it when the script exits.
xvfb_pid=""
stop_xvfb() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; }
trap stop_xvfb EXIT

start_xvfb() {
  command -v Xvfb >/dev/null || { echo "DISPLAY is unset and Xvfb is not installed" >&2; exit 1; }
  local n=99
  while [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1400x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do
    [[ -e /tmp/.X11-unix/X$n ]] && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "Xvfb did not start on :$n" >&2
  exit 1
}

[[ -n "${DISPLAY:-}" ]] || start_xvfb
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
