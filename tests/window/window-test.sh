#!/usr/bin/env bash
# One scenario of the real window, run the way a user meets it: the program on
# a private X server of its own (no window manager), driven with xdotool and
# looked at through grab.
#
#   window-test.sh TILVERA GRAB SCENARIO [ARTIFACT_DIR]
#
# A failing scenario leaves a screenshot of the window in ARTIFACT_DIR.
set -uo pipefail

tilvera=$1 grab=$2 scenario=$3 artifacts=${4:-}
title='TILVERA. Pulse Q para acabar. Otra para parar. (árboles fractales al azar)'
grey='200 200 200'
white='255 255 255'

# In sanitizer builds: what the window's libraries keep until exit is not ours.
# The project's one list, named here too so that a scenario run by hand, outside
# the test preset, is judged the same way.
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/../../sanitizers/lsan.supp:print_suppressions=0"
export LSAN_OPTIONS
# GCC 12's leak checker follows the thread-local blocks of libraries loaded at
# run time (the OpenGL driver) by catching __tls_get_addr, and guesses a block's
# size from a header that an old C library put in front of it whenever the
# block happens to start 16 bytes into a page. It then reads garbage and
# crashes at exit ("Tracer caught signal 11") in place of a report, in whichever
# scenario the heap falls that way. Not following them leaves those blocks
# unsearched, and searching less can only report more, never hide a leak; the
# threads' own storage, where SDL keeps its error text, is still searched.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"
export ASAN_OPTIONS

# shellcheck source-path=SCRIPTDIR source=../../scripts/lib/xvfb.bash
source "$(dirname "$0")/../../scripts/lib/xvfb.bash"
# Each scenario sets what display it uses: start_x_server the private DISPLAY,
# wayland-test.sh its own compositor.
drop_callers_display

work=$(mktemp -d)
xvfb_pid='' program_pid='' window=''
helper_pids=()  # other processes a scenario starts, stopped at the end

# ---------------------------------------------------------------- plumbing

stop() {  # stop PID SIGNAL: ends a process of ours and reaps it
  kill "-$2" "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

# Run by cleanup_xvfb_and_program once the program is gone, before the server.
stop_helpers() {
  local helper
  for helper in "${helper_pids[@]}"; do stop "$helper" TERM; done
  # A script that sources this one may have more to stop first.
  declare -F scenario_cleanup >/dev/null && scenario_cleanup
}
trap cleanup_xvfb_and_program EXIT

# A failure inside $(...) ends only that subshell; it signals the script to end
# too, with the same account of the program as any other failure.
trap report_failure USR1
fail() {
  echo "FAIL [$scenario]: $*" >&2
  if [[ $BASHPID != "$$" ]]; then
    kill -USR1 $$
    exit 1
  fi
  report_failure
}

# What a failure leaves to go on: the window as it was, or else how the program
# ended (a crash and a deliberate exit look alike from outside), and its stderr.
report_failure() {
  if [[ -n $window && -n $artifacts ]] && running; then
    mkdir -p "$artifacts"
    "$grab" png "$window" "$artifacts/$scenario.png" 2>/dev/null &&
      echo "screenshot: $artifacts/$scenario.png" >&2
  elif [[ -n $program_pid ]] && ! running; then
    local status=0
    wait "$program_pid" 2>/dev/null || status=$?
    program_pid=''
    echo "the program had ended, status $status" >&2
  fi
  [[ -s $work/stderr ]] && { echo "program's stderr:" >&2; cat "$work/stderr" >&2; }
  exit 1
}

# Every X client call is bounded, so a hang fails the test instead of stalling it.
x() { timeout 10 "$@"; }

# The private server's own failures end the scenario as any other does.
give_up() { fail "$@"; }

xvfb_options=()  # a scenario may add some, e.g. to leave out an extension
# -r: no auto-repeat, so that a press that xdotool is slow to release on a
# loaded machine stays one press.
start_x_server() { start_xvfb -r "${xvfb_options[@]}"; }

running() {
  local state
  state=$(ps -o stat= -p "$program_pid" 2>/dev/null) || return 1
  [[ $state != Z* ]]
}

# A background job of a script ignores SIGINT; the program must get it as a
# user's Control+C would deliver it, unless a scenario says otherwise.
launch_signals=(--default-signal=INT)

# Starts the program and waits for its window; false when it ended first.
launch_program() {
  env "${launch_signals[@]}" "$tilvera" >"$work/stdout" 2>"$work/stderr" &
  program_pid=$!
  await_window
}

# Waits for the started program's window to be on screen and sets `window`;
# false when the program ended first.
await_window() {
  for _ in $(seq 100); do
    window=$(x xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | head -n 1)
    [[ -n $window ]] && return 0
    running || return 1
    sleep 0.1
  done
  fail "no window appeared"
}

# Starts the program on a private display, waits for its window and gives it
# the keyboard: without a window manager nobody else would.
start_program() {
  start_x_server
  launch_program || fail "the program ended before showing its window"
  x xdotool windowfocus --sync "$window" || fail "cannot focus the window"
  sleep 0.5  # the first levels reach the screen
}

press() { x xdotool key --delay 20 "$@" || fail "xdotool key $* failed"; }

# The program's exit within SECONDS, polled every tenth of a second. The bounds
# are generous for a loaded machine and a sanitizer build; what they tell apart
# is an exit at the next poll from one that waits for a key or never comes.
expect_exit_within() {  # expect_exit_within SECONDS STATUS
  local tenths=$(($1 * 10))
  for ((i = 0; i < tenths; i++)); do
    running || break
    sleep 0.1
  done
  running && fail "the program is still running after $1 s"
  local status=0
  wait "$program_pid" || status=$?
  program_pid=''
  ((status == $2)) || fail "exit status $status, expected $2"
}

expect_exit() { expect_exit_within 10 "$1"; }  # expect_exit STATUS

# What the program shows comes after the event that asks for it; how long after
# depends on the machine's load. Polled every tenth of a second for 5 s.
eventually() {  # eventually WHAT COMMAND...: fails with "WHAT" if COMMAND never succeeds
  local what=$1
  shift
  for _ in $(seq 50); do
    "$@" && return
    sleep 0.1
  done
  fail "$what"
}

expect_running() {
  sleep 0.5
  running || fail "the program ended"
}

picture() { x "$grab" hash "$window" "$@" || fail "cannot read the window"; }
picture_is() { [[ $(picture "${@:2}") == "$1" ]]; }  # picture_is HASH [WIDTH HEIGHT]

# Drawing goes on: the picture changes within a few seconds.
expect_drawing() {
  local first
  first=$(picture)
  for _ in $(seq 50); do
    sleep 0.1
    [[ $(picture) != "$first" ]] && return
  done
  fail "the picture did not change: not drawing"
}

# Paused: the picture stays the same. The pause begins at the generator's next
# poll, so a change caught while the last level is still being drawn is
# forgiven twice.
expect_still() {
  local before after
  for _ in 1 2 3; do
    before=$(picture)
    sleep 0.4
    after=$(picture)
    [[ $before == "$after" ]] && return
  done
  fail "the picture keeps changing: not paused"
}

pause_now() {
  press x
  expect_still
}

# Brings the program to STATE, where it is when the user acts: drawing, the
# picture changing, or paused by a key.
reach() {  # reach shown|drawing|paused
  case $1 in
    shown) ;;  # as soon as the window is there, whatever it has drawn yet
    drawing) expect_drawing ;;
    paused) pause_now ;;
    *) fail "no state '$1'" ;;
  esac
}

# The pause blocks on the window system instead of spinning: over one second
# the program neither uses processor time nor wakes up. (Counting wake-ups
# matters: a loop that presents in step with the display sleeps most of the
# time and would pass on processor time alone.)
expect_idle() {
  local ticks switches
  ticks=$(cpu_ticks) switches=$(context_switches)
  sleep 1
  ticks=$(($(cpu_ticks) - ticks)) switches=$(($(context_switches) - switches))
  ((ticks <= 10)) || fail "paused, yet $ticks ticks of CPU in one second"
  ((switches <= 10)) || fail "paused, yet woken $switches times in one second"
}

cpu_ticks() {  # user + system time of the program, in clock ticks
  awk '{ print $14 + $15 }' "/proc/$program_pid/stat"
}

context_switches() {  # of the program's main thread, which runs the generator
  awk '/ctxt_switches/ { n += $2 } END { print n }' "/proc/$program_pid/status"
}

# Runs the program with tree-counter.cpp preloaded (its path in
# TILVERA_TREE_COUNTER), which keeps the number of trees begun, and of pictures
# shown, in files; and any library given, preloaded after it. The wrapper
# execs, so the program keeps the process id start_program waits on.
count_trees() {  # count_trees [LIBRARY]
  local counter=${TILVERA_TREE_COUNTER:?the tree counter library}
  local program=$tilvera
  tilvera=$work/counted-tilvera
  cat >"$tilvera" <<EOF2
#!/bin/sh
TILVERA_TREE_COUNT_FILE='$work/trees' TILVERA_PRESENT_COUNT_FILE='$work/presents' \\
  LD_PRELOAD='$counter${1:+:$1}' exec '$program'
EOF2
  chmod +x "$tilvera"
  # The counter comes ahead of the AddressSanitizer runtime in a dev build;
  # it intercepts nothing that runtime needs first.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
  export ASAN_OPTIONS
}

# Starts the program with stuck-showing.cpp preloaded (its path in
# TILVERA_STUCK_SHOWING), which keeps the window from ever finishing being
# shown, and waits until it is stuck there. Any arguments come before the
# program, as a command that runs it (env --default-signal=INT).
start_stuck_showing() {
  local stuck=${TILVERA_STUCK_SHOWING:?the library that keeps the window from showing}
  TILVERA_SHOWING_FILE="$work/showing" LD_PRELOAD="$stuck" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$@" "$tilvera" >"$work/stdout" 2>"$work/stderr" &
  program_pid=$!
  for _ in $(seq 200); do
    [[ -e $work/showing ]] && return
    running || fail "the program ended before showing its window"
    sleep 0.1
  done
  fail "the program never came to show its window"
}

trees_begun() {  # trees begun so far, the start-up's reading of the time not counted
  local calls
  calls=$(cat "$work/trees" 2>/dev/null)
  echo $((${calls:-1} - 1))
}

presents_made() {  # pictures shown on the window so far
  local calls
  calls=$(cat "$work/presents" 2>/dev/null)
  echo "${calls:-0}"
}

# Waits up to SECONDS for the count to pass COUNT by at least 2, so that at
# least one whole tree was drawn in between.
expect_trees_after() {  # expect_trees_after COUNT SECONDS WHEN
  for ((i = 0; i < $2 * 10; i++)); do
    (($(trees_begun) >= $1 + 2)) && return
    sleep 0.1
  done
  fail "no tree was finished $3 (trees begun: $1, then $(trees_begun))"
}

pixels() { x "$grab" pixels "$window" "$@" || fail "cannot read pixels"; }
all_background() {  # all_background X Y...: every pixel given is the background
  local p
  while read -r p; do
    [[ $p == "$grey" ]] || return 1
  done < <(pixels "$@")
}

client_size() {
  x xwininfo -id "$window" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }'
}
client_size_is() { [[ $(client_size) == "$1" ]]; }  # client_size_is WxH

# How many pixels of the box are in the dark blue of the banner's text (or its
# blend with the grey): blue well above red and green.
banner_pixel_count() {
  local coordinates=() x0 y0
  for ((y0 = 14; y0 <= 38; y0++)); do
    for ((x0 = 125; x0 <= 260; x0++)); do coordinates+=("$x0" "$y0"); done
  done
  pixels "${coordinates[@]}" |
    awk '{ m = ($1 > $2 ? $1 : $2) } $3 - m >= 60 { n++ } END { print n + 0 }'
}

# ---------------------------------------------------------------- scenarios

title_and_size() {
  start_program
  local shown
  shown=$(x "$grab" title "$window") || fail "cannot read the title"
  [[ $shown == "$title" ]] || fail "title is '$shown'"
  # The old WM_NAME, which older window managers show, in its own Latin-1;
  # xprop hands it back in the UTF-8 of the locale.
  local old_name
  old_name=$(LC_ALL=C.UTF-8 x xprop -id "$window" WM_NAME) || fail "cannot read WM_NAME"
  [[ $old_name == "WM_NAME(STRING) = \"$title\"" ]] || fail "WM_NAME is $old_name"
  [[ $(client_size) == 637x439 ]] || fail "client area is $(client_size)"
}

# The icon a task bar shows, as the window carries it (_NET_WM_ICON: width,
# height, then a pixel a number, alpha in the top byte and blue in the lowest),
# is the one drawn at build time (TILVERA_WINDOW_ICON: red, green, blue, alpha
# a pixel). A mix-up of the channels or of the rows shows here.
icon_is_the_programs() {
  local source=${TILVERA_WINDOW_ICON:?the window icon the build drew}
  start_program
  local carried expected
  carried=$(x xprop -id "$window" -notype 32c _NET_WM_ICON) || fail "cannot read _NET_WM_ICON"
  carried=${carried#_NET_WM_ICON = }
  [[ $carried == [0-9]* ]] || fail "the window carries no icon: $carried"
  expected=$(awk -F, '
    /windowIconSize =/ { size = $0; gsub(/[^0-9]/, "", size); printf "%d, %d", size, size }
    /^[0-9]/ { for (i = 1; i + 3 <= NF; i += 4) printf ", %.0f", $(i + 3) * 16777216 + $i * 65536 + $(i + 1) * 256 + $(i + 2) }
  ' "$source")
  [[ $carried == "$expected" ]] || fail "the window's icon is not the program's (${carried:0:40}...)"
}

# A session bus of the scenario's own, with a stand-in for the desktop's screen
# saver on it (TILVERA_FAKE_SCREEN_SAVER) that logs what it is asked.
start_screen_saver() {
  local saver=${TILVERA_FAKE_SCREEN_SAVER:?the stand-in for the screen saver}
  # Not forked: a daemon that forks leaves the scenario's process group, and
  # a CTest timeout, which kills that group without running the EXIT trap,
  # would leave it running. The address is complete once its line ends.
  dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >/dev/null 2>"$work/bus.log" &
  local bus_pid=$!
  helper_pids+=("$bus_pid")
  for _ in $(seq 100); do
    [[ $(wc -l <"$work/bus") -ge 1 ]] && break
    kill -0 "$bus_pid" 2>/dev/null || fail "cannot start a session bus: $(cat "$work/bus.log")"
    sleep 0.1
  done
  local address
  read -r address <"$work/bus"
  [[ -n $address ]] || fail "the session bus gave no address"
  export DBUS_SESSION_BUS_ADDRESS=$address
  "$saver" "$work/askers" >"$work/saver" 2>&1 &
  helper_pids+=($!)
  expect_screen_saver_asked ""
}

# What the screen saver has been asked so far, in order, is exactly this.
expect_screen_saver_asked() {
  local asked=''
  for _ in $(seq 100); do
    asked=$(tr '\n' ' ' <"$work/saver")
    asked=${asked% }
    [[ $asked == "ready${1:+ $1}" ]] && return
    sleep 0.1
  done
  fail "the screen saver was asked '${asked#ready}', not ' $1'"
}

# Drawing, the screen is kept awake, as for a film; paused, it may blank and
# lock as the desktop is set to; drawing again, it is kept awake again.
screen_rests_while_paused() {
  start_screen_saver
  start_program
  expect_screen_saver_asked "inhibit"
  press x
  expect_screen_saver_asked "inhibit uninhibit"
  press y
  expect_screen_saver_asked "inhibit uninhibit inhibit"
  press q
  expect_exit 0
}

# A desktop lists who keeps the screen awake and why: the program and what it
# does, not the library's "My SDL application" and "Playing a game".
screen_saver_told_who_asks() {
  start_screen_saver
  start_program
  expect_screen_saver_asked "inhibit"
  [[ $(cat "$work/askers") == 'Tilvera: Drawing trees' ]] ||
    fail "the screen is kept awake as '$(cat "$work/askers")'"
  press q
  expect_exit 0
}

# A user who lets the screen blank under every SDL program
# (SDL_VIDEO_ALLOW_SCREENSAVER=1) is not overruled: drawing, paused or drawing
# again, the program asks nothing of the screen saver.
screen_saver_allowed_by_the_user() {
  start_screen_saver
  export SDL_VIDEO_ALLOW_SCREENSAVER=1
  start_program
  expect_drawing
  pause_now
  press y
  expect_drawing
  press q
  expect_exit 0
  expect_screen_saver_asked ""
}

# Minimised or hidden, the trees grow unseen: the screen may blank and lock
# then, as when paused, or a user who minimised the window and walked away
# would leave the desktop unlocked for good. Shown again, it is kept awake again.
screen_rests_while_hidden() {
  start_screen_saver
  start_program
  expect_screen_saver_asked "inhibit"
  x xdotool windowunmap --sync "$window" || fail "cannot hide the window"
  expect_screen_saver_asked "inhibit uninhibit"
  expect_running
  x xdotool windowmap --sync "$window" || fail "cannot show the window"
  expect_screen_saver_asked "inhibit uninhibit inhibit"
  x xdotool windowfocus --sync "$window" || fail "cannot focus the window"
  press q
  expect_exit 0
}

# The first level is on screen once the disc shows white somewhere. Loaded, a
# sanitizer build takes seconds to get there after the window appears, so a
# check of fixed pixels waits for it rather than for a fixed time.
expect_first_level_shown() {
  for _ in $(seq 100); do
    pixels 318 40 150 214 486 214 200 100 436 100 | grep -q "^$white\$" && return
    sleep 0.1
  done
  fail "the disc never showed"
}

# The window appears once, complete. Shown before its renderer exists, it would
# be mapped, destroyed and mapped again as the OpenGL renderer replaces it: a
# flash for the user, two placements for a window manager, and a window that
# vanishes under whoever found it first.
root_changes_logged_beyond() { (($(grep -c PropertyNotify "$work/root-events") > $1)); }

appears_once() {
  start_x_server
  xev -root -event substructure -event property >"$work/root-events" 2>&1 &
  local xev_pid=$!
  # Listening once a change to the root's properties comes through.
  for _ in $(seq 100); do
    x xprop -root -f _TILVERA_TEST 8s -set _TILVERA_TEST ready
    grep -q PropertyNotify "$work/root-events" && break
    sleep 0.1
  done
  grep -q PropertyNotify "$work/root-events" || fail "xev does not listen to the root window"
  launch_program || fail "the program ended before showing its window"
  expect_first_level_shown
  # Events reach xev in order: once one more change is logged, every map
  # before it is too.
  local changes
  changes=$(grep -c PropertyNotify "$work/root-events")
  x xprop -root -f _TILVERA_TEST 8s -set _TILVERA_TEST "done"
  eventually "xev did not log the last property change" root_changes_logged_beyond "$changes"
  kill "$xev_pid"
  wait "$xev_pid" 2>/dev/null
  local maps
  maps=$(grep -c '^MapNotify' "$work/root-events")
  ((maps == 1)) || fail "the window was mapped $maps times"
}

shows_canvas() {
  start_program
  expect_first_level_shown
  # Below the usable area, left and right of the trunk, nothing but background.
  local p
  while read -r p; do
    [[ $p == "$grey" ]] || fail "background pixel is $p"
  done < <(pixels 1 437 2 430 100 436 540 436 635 437)

  # The disc, centred at (318, 214) pixels with a radius of 212, shows white
  # wherever the tree leaves it free: probes on three rings, enough of them free.
  local coordinates=()
  mapfile -t coordinates < <(awk 'BEGIN {
    for (r = 70; r <= 190; r += 60)
      for (a = 0; a < 360; a += 20) {
        t = a * 3.14159265 / 180
        printf "%d\n%d\n", 318 + r * cos(t), 214 + r * sin(t)
      }
  }')
  local white_count
  white_count=$(pixels "${coordinates[@]}" | grep -c "^$white\$")
  ((white_count >= 10)) || fail "only $white_count of 54 disc probes are white"
  # Inside the disc every pixel is white or the tree's, and no branch is ever
  # the background's grey: grey there is a picture shifted or torn on its way
  # to the window.
  local grey_count
  grey_count=$(pixels "${coordinates[@]}" | grep -c "^$grey\$")
  ((grey_count == 0)) || fail "$grey_count of 54 disc probes show the background"

  local banner
  banner=$(banner_pixel_count)
  ((banner >= 50)) || fail "only $banner banner pixels near (127, 18)"
}

q_ends() {
  start_program
  press q
  expect_exit 0
}

key_pauses_and_next_key_resumes() {
  start_program
  expect_drawing
  press x
  expect_still
  expect_idle
  press y
  expect_drawing
  press q
  expect_exit 0
}

q_during_pause_only_resumes() {
  start_program
  press x
  expect_still
  press q
  expect_running
  expect_drawing
  press q
  expect_exit 0
}

control_q_pauses() {
  start_program
  press ctrl+q
  expect_running
  expect_still
  press y
  expect_drawing
}

# The X keyboard turns these into control characters (Escape and NUL), which
# come without text: each is still a key press.
control_with_a_bracket_or_digit_pauses() {
  start_program
  press ctrl+bracketleft
  expect_still
  press ctrl+2
  expect_drawing
}

# Alt or the Windows key with a letter types the letter itself, unlike
# Control: with either, x pauses, any letter resumes, and q ends.
modifier_with_a_letter_types_it() {  # modifier_with_a_letter_types_it MODIFIER
  start_program
  press "$1+x"
  expect_still
  press "$1+y"
  expect_drawing
  press "$1+q"
  expect_exit 0
}
alt_with_a_letter_types_it() { modifier_with_a_letter_types_it alt; }
super_with_a_letter_types_it() { modifier_with_a_letter_types_it super; }

# The ways of ending the window besides q: its close button (the close request
# a window manager sends), SIGTERM, and Control+C in the terminal (SIGINT),
# drawing or paused. Drawing it ends at the end of the level under way, paused
# at once; either way within a few seconds, with status 0. (fault-test.sh
# registers three of these under its own name: they were once its scenarios.)
ends_by() {  # ends_by close|TERM|INT shown|drawing|paused
  start_program
  reach "$2"
  case $1 in
    close) x "$grab" close "$window" || fail "cannot send the close request" ;;
    TERM | INT) kill "-$1" "$program_pid" ;;
    *) fail "no way '$1' of ending" ;;
  esac
  expect_exit_within 5 0
}

close_request_ends() { ends_by close shown; }
close_request_while_drawing_ends_quickly() { ends_by close drawing; }
close_request_while_paused_ends() { ends_by close paused; }
sigterm_ends() { ends_by TERM drawing; }
sigterm_while_paused_ends() { ends_by TERM paused; }
sigint_while_drawing_ends() { ends_by INT drawing; }
sigint_while_paused_ends() { ends_by INT paused; }
# Where SDL is told not to turn the last window's close into a quit event, the
# close button still ends the program.
close_request_ends_without_a_quit_event() {
  export SDL_QUIT_ON_LAST_WINDOW_CLOSE=0
  ends_by close drawing
}

# A screen of 256 colours, which no renderer of SDL's draws on: refused in one
# line that names the screen as the cause.
eight_bit_screen_refused() {
  xvfb_options=(-screen 0 1024x768x8)
  start_x_server
  local status=0
  timeout -s KILL 10 "$tilvera" >"$work/stdout" 2>"$work/stderr" || status=$?
  ((status == 1)) || fail "exit status $status, expected 1"
  [[ $(wc -l <"$work/stderr") == 1 ]] || fail "stderr is not one line"
  grep -q '^tilvera: cannot open a window: cannot draw on this screen (' "$work/stderr" ||
    fail "unexpected message"
}

# Where the window fits, the window manager places it as it places any new
# window, so that a second Tilvera does not open exactly over the first: the
# window asks for no place of its own.
placement_is_left_to_the_window_manager() {
  start_program
  local hints
  hints=$(x xprop -id "$window" WM_NORMAL_HINTS) || fail "cannot read WM_NORMAL_HINTS"
  [[ $hints != *'specified location'* ]] || fail "the window asks for its own place: $hints"
}

# A window among others leaves the desktop's compositor alone. Asked to bypass
# it (_NET_WM_BYPASS_COMPOSITOR = 1, as for a full-screen game), a compositor
# such as KWin's turns compositing off for the whole desktop while the program
# runs: shadows and transparency go, and the screen flickers as it switches.
compositor_left_on() {
  unset SDL_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR  # the user's own choice is not under test
  start_program
  local bypass
  bypass=$(x xprop -id "$window" -notype _NET_WM_BYPASS_COMPOSITOR) ||
    fail "cannot read _NET_WM_BYPASS_COMPOSITOR"
  [[ $bypass == *'not found.' || $bypass == *'no such atom'* || $bypass == *'= 0' ]] ||
    fail "the window asks the compositor to step aside: $bypass"
}

# On a screen smaller than the window, its top left (and with it the title bar
# a window manager puts there) stays on the screen, within reach.
keeps_on_a_small_screen() {  # keeps_on_a_small_screen WIDTHxHEIGHT
  xvfb_options=(-screen 0 "${1}x24")  # overrides the usual screen
  start_program
  local x y
  x=$(x xwininfo -id "$window" | awk '/Absolute upper-left X/ { print $NF }')
  y=$(x xwininfo -id "$window" | awk '/Absolute upper-left Y/ { print $NF }')
  [[ -n $x && -n $y ]] || fail "no position for the window"
  ((x >= 0 && y >= 0)) || fail "the window starts at $x,$y, off the $1 screen"
  # That place is the program's to keep: a window manager must not move it.
  x xprop -id "$window" WM_NORMAL_HINTS | grep -q 'user specified location' ||
    fail "the start at the top left is not marked as one to keep"
  expect_running  # the window cannot be read back: part of it lies off the screen
}

# Too small along both axes, along the height alone (a wide, short panel) and
# along the width alone: each axis is told apart from the other.
small_screen_keeps_top_left_on_screen() { keeps_on_a_small_screen 320x240; }
short_screen_keeps_top_on_screen() { keeps_on_a_small_screen 1024x400; }
narrow_screen_keeps_left_on_screen() { keeps_on_a_small_screen 400x768; }

# A larger window shows the same picture one to one at its top left and
# background beyond it.
resize_shows_background() {
  start_program
  press x
  expect_still
  local before
  before=$(picture 637 439)
  x xdotool windowsize --sync "$window" 800 600 || fail "cannot resize the window"
  eventually "client area is not 800x600 after resizing" client_size_is 800x600
  eventually "the picture moved or was scaled" picture_is "$before" 637 439
  eventually "pixels beyond the picture are not all background" \
    all_background 637 0 700 200 799 599 0 439 300 520 636 599
}

no_display_fails() {
  # No display at all; each case below names what it sets.
  drop_callers_display
  local status=0
  # Bounded: a program that took an invisible window would run on for ever.
  timeout -s KILL 10 "$tilvera" >"$work/stdout" 2>"$work/stderr" || status=$?
  ((status == 1)) || fail "exit status $status, expected 1"
  [[ $(wc -l <"$work/stderr") == 1 ]] || fail "stderr is not one line"
  grep -q '^tilvera: cannot open a window: .' "$work/stderr" || fail "unexpected message"

  # SDL_VIDEODRIVER set empty names no driver; one that does not exist is the
  # cause the message gives.
  local driver expected
  for driver in "" bogus; do
    expected="tilvera: cannot open a window: no display (DISPLAY is not set)"
    [[ -n $driver ]] &&
      expected="tilvera: cannot open a window: no display (the video driver $driver does not start: $driver not available)"
    status=0
    timeout -s KILL 10 env SDL_VIDEODRIVER="$driver" "$tilvera" >"$work/stdout" 2>"$work/stderr" ||
      status=$?
    ((status == 1)) || fail "SDL_VIDEODRIVER='$driver': exit status $status, expected 1"
    [[ $(cat "$work/stderr") == "$expected" ]] ||
      fail "SDL_VIDEODRIVER='$driver': unexpected message: $(cat "$work/stderr")"
  done

  # A display that is named but does not answer is the cause the message
  # gives, with what the X11 driver said; a driver the user named is still the
  # first suspect.
  local dead=:59999
  [[ -e /tmp/.X11-unix/X59999 ]] && fail "a server listens on $dead"
  for driver in "" bogus; do
    expected="tilvera: cannot open a window: no display (cannot connect to DISPLAY=$dead: x11 not available)"
    [[ -n $driver ]] &&
      expected="tilvera: cannot open a window: no display (the video driver $driver does not start: $driver not available)"
    status=0
    timeout -s KILL 10 env DISPLAY=$dead SDL_VIDEODRIVER="$driver" "$tilvera" \
      >"$work/stdout" 2>"$work/stderr" || status=$?
    ((status == 1)) || fail "DISPLAY=$dead, SDL_VIDEODRIVER='$driver': exit status $status, expected 1"
    [[ $(cat "$work/stderr") == "$expected" ]] ||
      fail "DISPLAY=$dead, SDL_VIDEODRIVER='$driver': unexpected message: $(cat "$work/stderr")"
  done

  # A desktop that names only a compositor hears why Wayland failed, not X11.
  mkdir -m 700 "$work/runtime"
  status=0
  timeout -s KILL 10 env WAYLAND_DISPLAY=nothere XDG_RUNTIME_DIR="$work/runtime" "$tilvera" \
    >"$work/stdout" 2>"$work/stderr" || status=$?
  ((status == 1)) || fail "no compositor: exit status $status, expected 1"
  [[ $(cat "$work/stderr") == "tilvera: cannot open a window: no display (cannot connect to WAYLAND_DISPLAY=nothere: wayland"* ]] ||
    fail "no compositor: unexpected message: $(cat "$work/stderr")"
  status=0
  timeout -s KILL 10 env WAYLAND_DISPLAY=nothere "$tilvera" >"$work/stdout" 2>"$work/stderr" ||
    status=$?
  ((status == 1)) || fail "no runtime directory: exit status $status, expected 1"
  [[ $(cat "$work/stderr") == "tilvera: cannot open a window: no display (cannot connect to WAYLAND_DISPLAY=nothere: XDG_RUNTIME_DIR is not set)" ]] ||
    fail "no runtime directory: unexpected message: $(cat "$work/stderr")"
  # Wayland named by the user, with no runtime directory: the same one line,
  # without libwayland's own complaint before it.
  status=0
  timeout -s KILL 10 env SDL_VIDEODRIVER=wayland "$tilvera" >"$work/stdout" 2>"$work/stderr" ||
    status=$?
  ((status == 1)) || fail "wayland named, no runtime directory: exit status $status, expected 1"
  [[ $(cat "$work/stderr") == "tilvera: cannot open a window: no display (the video driver wayland does not start: XDG_RUNTIME_DIR is not set)" ]] ||
    fail "wayland named, no runtime directory: unexpected message: $(cat "$work/stderr")"
}

# A display that works, and a video driver named by the user that would show
# nothing there: refused, naming the driver rather than blaming the display.
invisible_driver_refused() {
  local driver status
  start_x_server
  for driver in dummy offscreen; do
    status=0
    SDL_VIDEODRIVER=$driver timeout -s KILL 10 "$tilvera" >"$work/stdout" 2>"$work/stderr" ||
      status=$?
    ((status == 1)) || fail "$driver: exit status $status, expected 1"
    [[ $(cat "$work/stderr") == "tilvera: cannot open a window: no display (the video driver $driver shows no window)" ]] ||
      fail "$driver: unexpected message: $(cat "$work/stderr")"
  done
}

"$scenario"
