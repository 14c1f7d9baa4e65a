#!/bin/bash
# Init (PID 1) of the emulated test machine. Mounts what a system needs,
# starts Xvfb and makes sure the Wine prefix exists; on a preparing boot it
# stops there. Otherwise it mounts the host's file system (virtiofs) at
# /host, brings the host's machine folder to the same path as on the host
# and hands over to the job agent the host put there. Whatever happens, the machine powers off at the end.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
export WINEPREFIX=/var/lib/sq/wine32 WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=:0

say() { echo "sq-guest: $*" >/dev/ttyS0; }
power_off() {
  sync
  echo o >/proc/sysrq-trigger
  sleep 30
}

mountpoint -q /proc || mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sysfs /sys
mountpoint -q /dev || mount -t devtmpfs devtmpfs /dev
mkdir -p /dev/pts /dev/shm
mountpoint -q /dev/pts || mount -t devpts devpts /dev/pts
mountpoint -q /dev/shm || mount -t tmpfs tmpfs /dev/shm
mountpoint -q /run || mount -t tmpfs tmpfs /run
mount -t tmpfs tmpfs /tmp
mount -o remount,rw /
hostname sq-vm
echo 1 >/proc/sys/kernel/sysrq

# sq_* words of the kernel command line: sq_mode, sq_vm (the host's machine
# folder), sq_boot (this boot's name), sq_idle (seconds before powering off),
# sq_uptime (the host's uptime at boot, in seconds).
for w in $(cat /proc/cmdline); do
  case $w in sq_*=*) declare "${w%%=*}=${w#*=}" ;; esac
done

Xvfb :0 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X0 ] && break; sleep 0.1; done
[ -e /tmp/.X11-unix/X0 ] || say "Xvfb did not start"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  say "preparing the Wine prefix"
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot -i >/dev/null 2>&1 </dev/null
  # A crashing program prints its backtrace and ends: no dialog waits on
  # a screen nobody sees.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
  wineserver -w
fi
if [ "${sq_mode:-}" = prepare ]; then
  [ -f "$WINEPREFIX/system.reg" ] && wine cmd /c exit 7 >/dev/null 2>&1 </dev/null
  rc=$?
  wineserver -w
  if [ $rc -eq 7 ]; then say "prepared"; else say "Wine does not run (exit code $rc)"; fi
  power_off
fi

modprobe virtiofs || say "the virtiofs module does not load"
mkdir -p /host
if ! mount -t virtiofs host /host; then
  say "cannot mount the host's files"
  power_off
fi
if [ -z "${sq_vm:-}" ] || [ ! -f "/host$sq_vm/agent.sh" ]; then
  say "no job agent at /host${sq_vm:-?}/agent.sh"
  power_off
fi
mkdir -p "$sq_vm"
mount --bind "/host$sq_vm" "$sq_vm"

for v in ${!sq_*}; do export "$v"; done
bash "$sq_vm/agent.sh" >/dev/ttyS0 2>&1
say "agent ended"
power_off
