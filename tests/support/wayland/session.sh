#!/bin/sh
# One headless Wayland desktop for a test, run by WaylandSession inside
# "dbus-run-session" as the user the compositor may run as, in $XDG_RUNTIME_DIR (a 0700
# folder of that user holding this script and sway.cfg): sway on a headless output with
# the pixman renderer, PipeWire, a virtual seat (wayvnc gives the seat its pointer and
# keyboard) and the portal back ends (wlr for screenshots, gtk for access). The portal
# itself is started by WaylandSession as the user who runs the programs under test, since
# it names its callers by their /proc entries. Prints KEY value lines, then READY; any
# step that fails prints FAILED and why, and ends the session. Each process it starts is
# announced as PID n.
set -u
cd "$XDG_RUNTIME_DIR" || exit 1
pids=""
stop() {
  for pid in $pids; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap 'stop; exit 0' TERM INT HUP
# Every process of the session, for WaylandSession to end by its ID.
echo "PID $$"
fail() {
  echo "FAILED $*"
  for log in *.log; do [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }; done
  stop
  exit 1
}
# Waits up to $1 tenths of a second for the command after it to succeed.
wait_until() {
  tries=$1; shift
  while [ "$tries" -gt 0 ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}
has_names() {
  names=$(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.ListNames) || return 1
  for name in "$@"; do
    case "$names" in *"'$name'"*) ;; *) return 1 ;; esac
  done
}

WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$XDG_RUNTIME_DIR/sway.cfg" >sway.log 2>&1 &
pids="$pids $!"; echo "PID $!"
wait_until 100 sh -c 'ls wayland-[0-9] && ls sway-ipc.*.sock' || fail "sway did not start"
WAYLAND_DISPLAY=$(ls wayland-[0-9] | head -n 1)
SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -n 1)
export WAYLAND_DISPLAY SWAYSOCK XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
wait_until 100 swaymsg -t get_version || fail "sway does not answer on its socket"
dbus-update-activation-environment WAYLAND_DISPLAY SWAYSOCK XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE XDG_RUNTIME_DIR \
  || fail "the session bus took no environment"

pipewire >pipewire.log 2>&1 &
pids="$pids $!"; echo "PID $!"
wait_until 100 test -S pipewire-0 || fail "pipewire did not start"
wireplumber >wireplumber.log 2>&1 &
pids="$pids $!"; echo "PID $!"
wayvnc -u "$XDG_RUNTIME_DIR/wayvnc.sock" >wayvnc.log 2>&1 &
pids="$pids $!"; echo "PID $!"
wait_until 100 test -S wayvnc.sock || fail "wayvnc did not start"

printf '[screencast]\nchooser_type=none\noutput_name=HEADLESS-1\n' >xdpw.cfg
/usr/libexec/xdg-desktop-portal-wlr -c "$XDG_RUNTIME_DIR/xdpw.cfg" >xdpw.log 2>&1 &
pids="$pids $!"; echo "PID $!"
/usr/libexec/xdg-desktop-portal-gtk >xdpgtk.log 2>&1 &
pids="$pids $!"; echo "PID $!"
wait_until 150 has_names org.freedesktop.impl.portal.desktop.wlr org.freedesktop.impl.portal.desktop.gtk \
  || fail "the portal back ends did not start"

echo "WAYLAND_DISPLAY $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
echo "SWAYSOCK $SWAYSOCK"
echo "DBUS_SESSION_BUS_ADDRESS $DBUS_SESSION_BUS_ADDRESS"
echo READY
# Until WaylandSession ends it (or sway goes).
wait
