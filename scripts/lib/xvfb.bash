# shellcheck shell=bash disable=SC2154  # work: the sourcing script's
# A private X server for scripts/soak, scripts/measure-window and the package's
# launch test, and the end of it and of the program drawn on it. Sourced once
# `work` names the script's scratch directory (removed at the end); the script
# sets xvfb_pid and program_pid as it starts them ('' while nothing runs),
# defines give_up MESSAGE (which must end it), and traps EXIT with
# cleanup_xvfb_and_program.

# Every step runs whatever the one before gave: the wait for a killed program
# fails, and under set -e that used to end the cleanup before the X server went.
cleanup_xvfb_and_program() {
  set +e
  [[ -n $program_pid ]] && kill -KILL "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}

# Starts Xvfb, with any further options given, and exports its DISPLAY once it
# accepts clients. -displayfd picks a free display and writes its number only
# then; a server that dies first is given up on at once rather than waited for.
start_xvfb() {  # start_xvfb [XVFB_OPTION...]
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
  unset WAYLAND_DISPLAY WAYLAND_SOCKET XDG_RUNTIME_DIR SDL_VIDEODRIVER
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
}
