#!/usr/bin/env bash
# Faults a user or the machine can cause while the window is up: the display
# going away, no usable font, signals at any moment, a burst of keys, the
# window hidden or resized while it draws. Each scenario runs on a private X
# server with the plumbing of window-test.sh (sourced last: its final line runs
# the scenario named here).
#
#   fault-test.sh TILVERA GRAB SCENARIO [ARTIFACT_DIR]
set -uo pipefail

# ---------------------------------------------------------------- helpers

# The server dies under the program, as when an X session crashes.
kill_x_server() {
  kill -KILL "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=''
}

expect_stderr() {  # expect_stderr LINE: standard error is exactly this one line
  local text
  text=$(tr -d '\0' <"$work/stderr")
  [[ $text == "$1" ]] || fail "stderr is '$text', expected '$1'"
  # Byte for byte: reading it into a variable above drops NUL bytes and the
  # final newlines.
  cmp -s "$work/stderr" <(printf '%s\n' "$1") ||
    fail "stderr is not the line '$1' alone: $(od -An -c "$work/stderr" | tail -n 2)"
}

# Keys pressed while the program cannot read them all reach it between two
# polls: it is stopped, the server queues them, and it goes on. A burst must
# fit the program's socket whole (some 8 KiB, 64 bytes a key): the rest would
# wait in the server, and come in later than the program's next look.
burst() {  # burst KEY...: at most 100 keys
  (($# <= 100)) || fail "a burst of $# keys would not reach the program at once"
  kill -STOP "$program_pid"
  # The query after the keys answers only once the server has handled them.
  x xdotool key --delay 0 "$@" getmouselocation >/dev/null || fail "xdotool key failed"
  sleep 0.2  # the server writes the events out to the program's connection
  kill -CONT "$program_pid"
}

repeated() {  # repeated N WORD: WORD N times, a line each
  local i
  for ((i = 0; i < $1; i++)); do echo "$2"; done
}

hide() { x xdotool windowunmap --sync "$window" || fail "cannot hide the window"; }
show() {
  x xdotool windowmap --sync "$window" || fail "cannot show the window"
  # Without a window manager the keyboard does not come back by itself.
  x xdotool windowfocus --sync "$window" || fail "cannot focus the window"
}

# ---------------------------------------------------------------- scenarios

# Without OpenGL, SDL falls back to its software renderer, which does not wait
# for the display's refresh; unpaced, it showed some 200 trees a second. Each
# tree shows at least one level, and a level at most once a refresh (about
# 60 Hz here): a slower machine only shows fewer, so the bounds cannot fail for
# want of speed. The pictures are counted over the time the look really took,
# which a loaded machine stretches: one a refresh, and the first at once.
paced_without_opengl() {
  xvfb_options=(-extension GLX)
  count_trees
  start_program
  local before after shown started ended
  started=$(date +%s%N)
  before=$(trees_begun) shown=$(presents_made)
  sleep 2
  after=$(trees_begun) shown=$(($(presents_made) - shown))
  ended=$(date +%s%N)
  ((after - before <= 2 * 60 + 10)) || fail "$((after - before)) trees in 2 s: not in step with the display"
  ((after > before)) || fail "no tree was begun in 2 s"
  local refreshes=$(((ended - started) * 60 / 1000000000 + 1))
  ((shown <= refreshes + 2)) ||
    fail "$shown pictures in $(((ended - started) / 1000000)) ms: more than one a refresh at 60 Hz"
}

# Counts the pictures the program shows over 2 s, and fails unless some were
# shown and at most PER_REFRESH a refresh at RATE Hz, counted as above.
expect_pictures_paced() {  # expect_pictures_paced PER_REFRESH RATE
  local shown started ended
  started=$(date +%s%N)
  shown=$(presents_made)
  sleep 2
  shown=$(($(presents_made) - shown))
  ended=$(date +%s%N)
  ((shown > 0)) || fail "no picture was shown in 2 s"
  local refreshes=$(((ended - started) * $2 / 1000000000 + 1))
  ((shown <= $1 * refreshes + 2)) ||
    fail "$shown pictures in $(((ended - started) / 1000000)) ms: more than $1 a refresh at $2 Hz"
}

# A driver can grant the wait for the refresh and not keep it (a user's setting
# that turns it off, say). Here SDL's software renderer is made to claim the
# wait: unpaced, it would show thousands of pictures a second at a whole core.
# It is held to two a refresh.
paced_when_the_wait_is_not_kept() {
  xvfb_options=(-extension GLX)
  count_trees "${TILVERA_CLAIMS_TO_WAIT:?the library that makes the renderer claim the wait}"
  start_program
  expect_pictures_paced 2 60
}

# A display that refreshes 20 times a second (the preloaded library says so;
# Xvfb itself reports no rate) gets at most one picture a refresh of its own,
# not of the 60 Hz assumed when the rate is unknown: some 40 pictures in 2 s,
# where 60 Hz would allow 120.
paced_to_a_slow_display() {
  xvfb_options=(-extension GLX)
  count_trees "${TILVERA_SLOW_REFRESH:?the library that makes the display refresh slowly}"
  start_program
  expect_pictures_paced 1 20
}

# Another client destroys the window, as `xdotool windowclose` does: the next
# request on it fails, and Xlib's own report would be a page of protocol detail.
destroy_window() { x xdotool windowclose "$window" || fail "cannot destroy the window"; }

# The display or the window goes away, drawing or paused: the program says
# which in one line and fails, at once.
lost() {  # lost kill_x_server|destroy_window drawing|paused MESSAGE
  start_program
  reach "$2"
  "$1"
  expect_exit_within 5 1
  expect_stderr "$3"
}

display_lost_while_drawing() { lost kill_x_server drawing "tilvera: lost the display"; }
display_lost_while_paused() { lost kill_x_server paused "tilvera: lost the display"; }
window_destroyed_while_drawing() { lost destroy_window drawing "tilvera: lost the window"; }
window_destroyed_while_paused() { lost destroy_window paused "tilvera: lost the window"; }

# An empty configuration leaves fontconfig without a single face.
without_fonts() {
  FONTCONFIG_FILE="$work/fonts.conf"
  export FONTCONFIG_FILE
  printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$FONTCONFIG_FILE"
}

no_font_draws_without_banner() {
  without_fonts
  start_program
  expect_drawing
  pause_now
  expect_stderr "tilvera: no usable font; drawing without the banner"
  local banner
  banner=$(banner_pixel_count)
  ((banner == 0)) || fail "$banner banner pixels without a font"
  press y
  expect_drawing
  press q
  expect_exit 0
}

# The font is found before the window is shown: while fontconfig builds a cold
# cache, which can take seconds, a window already on screen would be a grey
# one that answers nothing. Here finding the font waits until the test lets it.
window_shown_only_once_the_font_is_found() {
  start_x_server
  TILVERA_FONT_WAITING_FILE="$work/font-waiting" TILVERA_FONT_GATE_FILE="$work/font-gate" \
    LD_PRELOAD="${TILVERA_SLOW_FONT_CACHE:?the library that holds up finding the font}" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$tilvera" >"$work/stdout" 2>"$work/stderr" &
  program_pid=$!
  for _ in $(seq 200); do
    [[ -e $work/font-waiting ]] && break
    running || fail "the program ended before it looked for a font"
    sleep 0.1
  done
  [[ -e $work/font-waiting ]] || fail "the program never looked for a font"
  [[ -z $(x xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null) ]] ||
    fail "a window is on screen while the font is still being found"
  touch "$work/font-gate"
  await_window || fail "the program ended once the font was found"
  x xdotool windowfocus --sync "$window" || fail "cannot focus the window"
  expect_drawing
  press q
  expect_exit 0
}

# Started with standard error closed and no font: the warning has nowhere to
# go, and must not go into the X connection, which would otherwise take the
# descriptor's number; a corrupted connection hung the program for good.
no_font_with_stderr_closed() {
  without_fonts
  local program=$tilvera
  tilvera=$work/tilvera-without-stderr
  printf '#!/bin/sh\nexec "%s" 2>&-\n' "$program" >"$tilvera"
  chmod +x "$tilvera"
  start_program
  expect_drawing
  kill -TERM "$program_pid"
  expect_exit_within 5 0
}

# No font, and standard error on a pipe whose reader has already gone, as a
# launcher's log stream that was closed: the warning is lost and the program
# draws on; it used to die of SIGPIPE as its window appeared.
no_font_with_stderr_on_a_closed_pipe() {
  without_fonts
  local program=$tilvera
  tilvera=$work/tilvera-on-a-closed-pipe
  printf '#!/bin/bash\nexec 2> >(exec true)\nwait $!\nexec env --default-signal=PIPE "%s"\n' \
    "$program" >"$tilvera"
  chmod +x "$tilvera"
  start_program
  expect_drawing
  kill -TERM "$program_pid"
  expect_exit_within 5 0
}

# Showing the window never ends (the stand-in for SDL waiting on a compositor
# that died): Control+C and SIGTERM must still end the program, at once.
signal_while_showing_the_window_ends() {  # signal_while_showing_the_window_ends SIGNAL
  start_x_server
  start_stuck_showing env --default-signal=INT
  kill -"$1" "$program_pid"
  expect_exit_within 5 0
}

sigterm_while_showing_the_window_ends() { signal_while_showing_the_window_ends TERM; }
sigint_while_showing_the_window_ends() { signal_while_showing_the_window_ends INT; }

# Started with Control+C ignored, as a script's background job is, the program
# keeps ignoring it, while its window is being shown as while it draws; SIGTERM
# still ends it.
ignored_sigint_while_showing_the_window_is_ignored() {
  start_x_server
  start_stuck_showing env --ignore-signal=INT
  kill -INT "$program_pid"
  expect_running
  kill -TERM "$program_pid"
  expect_exit_within 5 0
}

ignored_sigint_while_drawing_is_ignored() {
  launch_signals=(--ignore-signal=INT)
  start_program
  kill -INT "$program_pid"
  expect_running
  expect_drawing
  kill -TERM "$program_pid"
  expect_exit_within 5 0
}

# sigint_while_drawing_ends, sigterm_while_paused_ends and
# close_request_while_drawing_ends_quickly: window-test.sh's ends_by.

# Several keys between two polls count as the last of them alone.
key_burst_ending_in_q_ends() {
  start_program
  expect_drawing
  local keys
  mapfile -t keys < <(repeated 59 x)
  burst "${keys[@]}" q
  expect_exit_within 5 0
}

key_burst_ending_in_x_pauses_once() {
  start_program
  expect_drawing
  local keys
  mapfile -t keys < <(repeated 30 q && repeated 29 y)
  burst "${keys[@]}" x
  expect_running
  expect_still
  # One key resumes: the burst left no queue of further pauses behind it.
  press y
  expect_drawing
  sleep 1
  expect_drawing
  press q
  expect_exit 0
}

# Hidden (unmapped, as a window manager does when it minimises), the program
# draws on; shown again, the window is repainted whole from the image.
hidden_while_drawing_goes_on() {
  count_trees
  start_program
  expect_drawing
  hide
  expect_trees_after "$(trees_begun)" 20 "while the window was hidden"
  show
  expect_drawing
  pause_now
  local before
  before=$(picture)
  hide
  sleep 0.5
  show
  eventually "shown again, the window differs from the image" picture_is "$before"
  press y
  expect_drawing
  press q
  expect_exit 0
}

# Moving the mouse over a paused window, or turning its wheel there, gives the
# program nothing to do: the picture is not shown again for every move, as it
# would be were the moves let through to wake the pause.
mouse_moves_over_a_paused_window_show_nothing() {
  count_trees
  start_program
  x xdotool mousemove --window "$window" 300 200 || fail "cannot move the pointer"
  pause_now
  local before moves=() i
  before=$(presents_made)
  # A counter that never counted would make the check below hold whatever happens.
  ((before > 0)) || fail "no picture counted before the pause"
  for i in $(seq 60); do moves+=(mousemove --window "$window" $((300 + i)) $((200 + i % 7))); done
  # The query at the end answers only once the server has sent every move.
  x xdotool "${moves[@]}" getmouselocation >/dev/null || fail "cannot move the pointer"
  # The wheel's buttons, pressed where the pointer now is, over the window.
  x xdotool click --repeat 10 --delay 20 4 click --repeat 10 --delay 20 5 getmouselocation \
    >/dev/null || fail "cannot turn the wheel"
  sleep 0.5
  (($(presents_made) == before)) ||
    fail "$(($(presents_made) - before)) pictures shown for 60 moves and 20 turns of the wheel"
  press y
  expect_trees_after "$(trees_begun)" 30 "after resuming"
  press q
  expect_exit 0
}

resized_while_drawing_goes_on() {
  start_program
  expect_drawing
  local size
  for size in 800x600 300x200 1000x700 637x439 800x600; do
    x xdotool windowsize --sync "$window" "${size%x*}" "${size#*x}" || fail "cannot resize to $size"
    sleep 0.2
  done
  running || fail "the program ended while resized"
  expect_drawing
  pause_now
  [[ $(client_size) == 800x600 ]] || fail "client area is $(client_size)"
  local before p
  before=$(picture)
  hide
  show
  eventually "shown again, the window differs from the image" picture_is "$before"
  while read -r p; do
    [[ $p == "$grey" ]] || fail "pixel beyond the picture is $p"
  done < <(pixels 640 0 700 200 799 599 0 445 300 520 636 599)
  press y
  expect_drawing
  press q
  expect_exit 0
}

# shellcheck source-path=SCRIPTDIR source=window-test.sh
source "$(dirname "$0")/window-test.sh"
