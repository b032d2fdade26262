# shellcheck shell=bash disable=SC2154  # work: the sourcing script's
# A private X server for the window tests, scripts/soak, scripts/measure-window
# and the package's launch test, and the end of it and of the program drawn on
# it. A script that calls start_xvfb first sets `work` to its scratch
# directory (removed at the end), sets xvfb_pid and program_pid as it starts
# them ('' while nothing runs), defines give_up MESSAGE (which must end it), and
# traps EXIT with cleanup_xvfb_and_program. One that starts more on the server
# defines stop_helpers, run once the program is gone and before the server goes.
# drop_callers_display alone asks none of this.

# The caller's own display is none of a test's business: on a desktop, a program
# that kept WAYLAND_DISPLAY, XDG_RUNTIME_DIR (where libwayland looks for a
# compositor even unnamed) or SDL_VIDEODRIVER would open its window there rather
# than where it is meant to, or hang on it. Whoever needs a display sets its own
# afterwards. The session bus (DBUS_SESSION_BUS_ADDRESS) is no display: it stays.
drop_callers_display() {
  unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET XDG_RUNTIME_DIR SDL_VIDEODRIVER
}

# Every step runs whatever the one before gave: the wait for a killed program
# fails, and under set -e that used to end the cleanup before the X server went.
cleanup_xvfb_and_program() {
  set +e
  [[ -n $program_pid ]] && kill -KILL "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  declare -F stop_helpers >/dev/null && stop_helpers
  [[ -n $xvfb_pid ]] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}

# Starts Xvfb, with any further options given (a later -screen 0 replaces the
# usual one), and exports its DISPLAY once it accepts clients. -displayfd picks
# a free display and writes its number only then; a server that dies first is
# given up on at once rather than waited for. -noreset: by default the server
# resets whenever its last client leaves, and a program connecting during that
# reset is refused; the probe below would otherwise cause exactly that.
start_xvfb() {  # start_xvfb [XVFB_OPTION...]
  # There before the server's shell opens it, so that the first look finds it.
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset "$@" 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ $(cat "$work/display") == *[0-9] ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || give_up "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.1
  done
  [[ $(cat "$work/display") == *[0-9] ]] || give_up "Xvfb gave no display number"
  # The program is to open its window here, not on the caller's desktop.
  drop_callers_display
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
  # A client's first connection before anyone relies on the server: about ten
  # seconds in all, each try bounded, and a server that ends meanwhile is named
  # with its log rather than waited for.
  command -v xdpyinfo >/dev/null || give_up "xdpyinfo (package x11-utils) is missing"
  for _ in $(seq 20); do
    timeout 2 xdpyinfo >/dev/null 2>&1 && return
    kill -0 "$xvfb_pid" 2>/dev/null || give_up "Xvfb ended: $(cat "$work/xvfb.log")"
    sleep 0.5
  done
  give_up "Xvfb on $DISPLAY accepts no client"
}
