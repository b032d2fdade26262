#!/usr/bin/env bash
# The window under a Wayland compositor (weston, shown through a private Xvfb)
# that goes away while the program draws or waits: the program must say so
# and fail, not pass the loss off as a user's close. Runs with the plumbing of
# window-test.sh (sourced last: its final line runs the scenario named here).
#
#   wayland-test.sh TILVERA GRAB SCENARIO [ARTIFACT_DIR]
#
# TILVERA_WAITING_WINDOW names the test program that opens the window and only
# waits, as a pause does, without the tree counter or a key press to get there.
# TILVERA_TREE_COUNTER names the tree counter preloaded into the program.
set -uo pipefail

weston_pid=''
weston_options=()  # a scenario may add some, e.g. a density
program_environment=()  # NAME=VALUE settings of the program's alone, not weston's

# Weston draws its output into a window of the private X server. Its headless
# back end would need no X server, but SDL cannot start on a compositor
# without an output.
start_compositor() {
  start_x_server
  chmod 700 "$work"  # libwayland refuses a runtime directory others can enter
  export XDG_RUNTIME_DIR=$work WAYLAND_DISPLAY=tilvera-test SDL_VIDEODRIVER=wayland
  # Under Wayland the client repeats a held key itself, at the rate the
  # compositor gives; 0 turns that off, as -r does on the X server.
  printf '[keyboard]\nrepeat-rate=0\n' >"$work/weston.ini"
  weston --config="$work/weston.ini" --backend=x11-backend.so --socket="$WAYLAND_DISPLAY" \
    --idle-time=0 "${weston_options[@]}" >"$work/weston.log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 100); do
    [[ -S $work/$WAYLAND_DISPLAY ]] && grep -q 'launching.*desktop-shell' "$work/weston.log" &&
      return
    kill -0 "$weston_pid" 2>/dev/null || fail "weston did not start: $(tail -n 3 "$work/weston.log")"
    sleep 0.1
  done
  fail "weston offers no socket"
}

lose_compositor() {
  stop "$weston_pid" KILL
  weston_pid=''
}

# Called by window-test.sh's stop_helpers, once the program is gone and before
# the X server goes.
scenario_cleanup() {
  [[ -n $weston_pid ]] && lose_compositor
}

start_on_compositor() {  # start_on_compositor PROGRAM
  start_compositor
  # env execs: the program keeps the process id waited on.
  env "${program_environment[@]}" "$1" >"$work/stdout" 2>"$work/stderr" &
  program_pid=$!
}

# The program, counted, on the compositor until a whole tree is drawn: its
# window is up and it draws. Losing the compositor any earlier, while SDL
# still waits for the window's first configure, is compositor_lost_while_showing.
start_drawing_on_compositor() {
  # shellcheck disable=SC2119  # count_trees' argument is an extra library, not this script's
  count_trees
  start_on_compositor "$tilvera"
  expect_trees_after 0 30 "on the compositor"
}

# The waiting window prints "waiting" once it is open. With a sanitizer build
# on a loaded machine that can take several seconds.
expect_window_open() {
  for _ in $(seq 200); do
    grep -q waiting "$work/stdout" && return
    running || fail "the program ended by itself"
    sleep 0.1
  done
  fail "the window did not open"
}

# Just opened, the window still answers the compositor's first configure and
# shows its first frame, which takes a second of processor time when the
# machine is busy. It settles once a whole second goes by without a tick; a
# window that keeps working never does.
expect_settled() {
  local ticks
  for _ in $(seq 10); do
    ticks=$(cpu_ticks)
    sleep 1
    (($(cpu_ticks) == ticks)) && return
  done
  fail "the window is still busy 10 s after opening"
}

# Keys typed on the X server reach weston's window, which has the keyboard
# while the pointer is over it (no window manager: focus follows the pointer),
# and weston passes them to the program's window, the only one it shows.
press_in_compositor() {
  x xdotool mousemove 100 100 || fail "cannot move the pointer"
  press "$@"
}

# Paused: no tree begun in two seconds, where a drawing program begins several.
expect_paused() {
  # The key passes through weston, and the level under way ends first: the
  # count settles before the two seconds are counted (a program that draws on
  # never settles, and fails below).
  local before last
  before=$(trees_begun)
  for _ in $(seq 10); do
    sleep 0.5
    last=$before
    before=$(trees_begun)
    ((before == last)) && break
  done
  sleep 2
  (($(trees_begun) == before)) || fail "$(($(trees_begun) - before)) trees begun while paused"
}

# In sanitizer builds the leak check is off for an orderly exit under Wayland:
# SDL's Wayland back end leaves its window's decoration and a few records of
# its own unfreed when it closes. The X11 window tests check these exits for
# leaks of ours.
no_leak_check_at_exit() {
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  export ASAN_OPTIONS
}

expect_lost_display() {
  expect_exit 1
  [[ $(cat "$work/stderr") == "tilvera: lost the display" ]] ||
    fail "stderr is '$(cat "$work/stderr")'"
}

# ---------------------------------------------------------------- scenarios

# The compositor goes away while the program draws or is paused by a key.
compositor_lost() {  # compositor_lost drawing|paused
  start_drawing_on_compositor
  case $1 in
    drawing) ;;
    paused)
      press_in_compositor x
      expect_paused
      ;;
    *) fail "no state '$1'" ;;
  esac
  lose_compositor
  expect_lost_display
}

compositor_lost_while_drawing() { compositor_lost drawing; }
compositor_lost_while_paused() { compositor_lost paused; }

compositor_lost_while_waiting() {
  start_on_compositor "${TILVERA_WAITING_WINDOW:?the waiting-window test program}"
  expect_window_open
  expect_settled
  expect_idle
  lose_compositor
  expect_lost_display
}

keys_pause_resume_and_quit() {
  no_leak_check_at_exit
  start_drawing_on_compositor
  press_in_compositor x
  expect_paused
  press_in_compositor q  # only resumes
  expect_trees_after "$(trees_begun)" 30 "after resuming"
  press_in_compositor q
  expect_exit 0
}

# The compositor dies while SDL still waits for its first word about the new
# window, a wait SDL never leaves by itself: the stand-in for that wait keeps
# showing the window from ever ending, and the loss must end the program all
# the same.
compositor_lost_while_showing() {
  start_compositor
  # A false alarm: the arguments are an optional command to run the program
  # with, which this scenario does not need, not the script's own.
  # shellcheck disable=SC2119
  start_stuck_showing
  lose_compositor
  expect_lost_display
}

# On an output of twice the density the window gets twice the pixels, and the
# picture is enlarged block by block: every pixel of it a 2 x 2 block of one
# colour, no edge smoothed. Weston shows its output, four times the pixels of
# the window's size and more, as a window of the (larger) X screen. Whatever
# the user's environment says to SDL (NAME=VALUE settings).
sharp_at_double_density_with() {  # sharp_at_double_density_with [NAME=VALUE...]
  no_leak_check_at_exit
  program_environment=("$@")
  xvfb_options=(-screen 0 1600x1200x24)
  weston_options=(--scale=2 --width=800 --height=600)
  start_drawing_on_compositor
  local output mixed blocks not_white
  output=$(x xdotool search --class '^Weston Compositor$' | head -n 1)
  [[ -n $output ]] || fail "weston's output window is not found"
  # Weston draws the pointer into its output: moved off the picture, it is gone
  # from there once weston has drawn the output again. A smoothed picture never
  # passes, however long the wait.
  x xdotool mousemove 0 0 || fail "cannot move the pointer"
  for _ in $(seq 50); do
    read -r mixed blocks not_white < <(x "$grab" blocks "$output" 2) ||
      fail "cannot read weston's output"
    ((blocks > 10000 && not_white > 0)) || fail "the disc is not on weston's output ($blocks blocks)"
    ((mixed == 0)) && break
    sleep 0.1
  done
  ((mixed == 0)) || fail "$mixed of $blocks blocks of the picture are not of one colour: smoothed"
  kill -TERM "$program_pid"
  expect_exit 0
}

sharp_at_double_density() { sharp_at_double_density_with; }
# Set for older games that would open tiny windows; it would leave this one a
# buffer of single density, for weston to stretch and smooth.
sharp_at_double_density_with_highdpi_disabled() {
  sharp_at_double_density_with SDL_VIDEO_HIGHDPI_DISABLED=1
}

# The check must not take a user's close for a loss.
sigterm_still_ends_normally() {
  no_leak_check_at_exit
  start_drawing_on_compositor
  kill -TERM "$program_pid"
  expect_exit 0
  [[ ! -s $work/stderr ]] || fail "stderr is '$(cat "$work/stderr")'"
}

# shellcheck source-path=SCRIPTDIR source=window-test.sh
source "$(dirname "$0")/window-test.sh"
