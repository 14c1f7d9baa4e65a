#!/usr/bin/env bash
# The emulated x86-64 machine that runs our Windows programs under Wine where
# this kernel runs no 32-bit programs. One machine serves every test run on
# this host (several worktrees at once); the host's file system is shared
# into it, so programs run by the same paths as here.
#   vm.sh start         boot it unless it runs; wait until it takes jobs
#   vm.sh stop          power it off
#   vm.sh release       power it off unless another run still uses it
#   vm.sh exec PROG ..  run PROG under Wine inside it, as wine would here
#   vm.sh status        say whether it runs
#   vm.sh screenshot F  save the guest's display to the PNG file F
#   vm.sh shell CMD     run a shell command inside it (to look around)
# Settings: SQ_VM_CPUS, SQ_VM_MEM (MiB), SQ_VM_IDLE (seconds before an unused
# machine powers itself off), SQ_VM_CPU_MODEL (qemu's -cpu; SMAP must stay
# off with QEMU 7.2, or every Wine context switch oopses the guest kernel).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

vm=$SQ_VM_DIR
spool=$vm/spool
pidfile=$vm/qemu.pid
cpus=${SQ_VM_CPUS:-$(( $(nproc) > 6 ? 6 : $(nproc) ))}
mem=${SQ_VM_MEM:-6144}
idle=${SQ_VM_IDLE:-1200}

qemu_pid() {
  local pid
  pid=$(cat "$pidfile" 2>/dev/null) || return 1
  [ -n "$pid" ] && grep -qa qemu-system "/proc/$pid/cmdline" 2>/dev/null || return 1
  echo "$pid"
}
# Up and taking jobs: the agent has answered this boot.
is_ready() {
  qemu_pid >/dev/null && [ -f "$vm/boot" ] && [ -f "$spool/ready" ] &&
    [ "$(cat "$spool/ready")" = "$(cat "$vm/boot")" ]
}

console_tail() {
  [ -f "$vm/console.log" ] && { echo "--- last lines of $vm/console.log:"; tail -n 20 "$vm/console.log"; } >&2
  return 0
}

power_off() {
  local pid
  pid=$(qemu_pid) || return 0
  [ -d "$spool" ] && touch "$spool/stop"
  for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.2; done
  kill "$pid" 2>/dev/null || true
}

cmd_start() {
  mkdir -p "$vm"
  exec 9>"$vm/start.lock"
  flock 9
  if is_ready; then
    [ -n "${SQ_VM_USER_FD:-}" ] && flock -s "$SQ_VM_USER_FD"
    echo "vm: the emulated machine is running already"
    return 0
  fi
  # A machine that never became ready is of no use.
  local pid
  if pid=$(qemu_pid); then kill "$pid" 2>/dev/null || true; sleep 1; fi
  bash "$SQ_ROOT/scripts/vm-image.sh"

  rm -rf "$spool"
  mkdir -p "$spool"
  cp "$SQ_ROOT/scripts/vm-agent.sh" "$vm/agent.sh"
  local boot
  boot=$(date +%s)-$$
  echo "$boot" >"$vm/boot"
  local start=$SECONDS
  echo "vm: booting the emulated machine ($cpus processors, $mem MiB)"
  # The host's files reach the guest through virtiofs (virtio-9p returns
  # short reads for Wine's loader, which then runs a program with holes).
  # The daemon ends with the machine.
  local sock=$vm/virtiofsd.sock
  rm -f "$pidfile" "$sock"
  setsid /usr/lib/qemu/virtiofsd --socket-path="$sock" -o source=/ -o cache=auto \
    -o sandbox=chroot </dev/null >"$vm/virtiofsd.log" 2>&1 7>&- 8>&- 9>&- &
  for _ in $(seq 100); do [ -S "$sock" ] && break; sleep 0.1; done
  [ -S "$sock" ] || { echo "vm: virtiofsd did not start" >&2; cat "$vm/virtiofsd.log" >&2; exit 1; }
  qemu-system-x86_64 -accel tcg,thread=multi,tb-size=1024 -cpu "${SQ_VM_CPU_MODEL:-max,smap=off}" \
    -smp "$cpus" -m "$mem" -nodefaults -display none -no-reboot -nic none \
    -object memory-backend-memfd,id=mem,size="${mem}M",share=on -numa node,memdev=mem \
    -drive file="$vm/disk.img",format=raw,if=virtio,snapshot=on \
    -chardev socket,id=vfs,path="$sock" -device vhost-user-fs-pci,chardev=vfs,tag=host \
    -kernel "$vm/vmlinuz" -initrd "$vm/initrd" \
    -append "root=/dev/vda rw console=ttyS0 quiet mitigations=off init=/sbin/sq-init sq_vm=$vm sq_boot=$boot sq_idle=$idle sq_uptime=$(cut -d. -f1 /proc/uptime)" \
    -serial file:"$vm/console.log" -daemonize -pidfile "$pidfile" 7>&- 8>&- 9>&- \
    || { echo "vm: qemu-system-x86_64 did not start" >&2; exit 1; }
  for _ in $(seq 1200); do
    if is_ready; then
      [ -n "${SQ_VM_USER_FD:-}" ] && flock -s "$SQ_VM_USER_FD"
      echo "vm: booted, ready after $((SECONDS - start)) s"
      return 0
    fi
    if ! qemu_pid >/dev/null; then
      echo "vm: the emulated machine stopped while booting" >&2
      console_tail
      exit 1
    fi
    sleep 0.25
  done
  echo "vm: the emulated machine did not become ready in 5 minutes" >&2
  console_tail
  power_off
  exit 1
}

cmd_stop() {
  mkdir -p "$vm"
  exec 9>"$vm/start.lock"
  flock 9
  power_off
}

# Stops the machine only when no other run holds it (a shared lock on
# users.lock, taken by whoever runs tests through it).
cmd_release() {
  mkdir -p "$vm"
  exec 9>"$vm/start.lock"
  flock 9
  exec 7>"$vm/users.lock"
  if flock -xn 7; then
    power_off
  else
    : # another run still uses it; it powers itself off once unused
  fi
}

cmd_status() {
  if is_ready; then echo "vm: running (pid $(qemu_pid))"; else echo "vm: not running"; return 1; fi
}

# Variables of this environment that describe this host rather than the
# program's run; every other one (TZ, what a test sets ...) goes along.
host_only='^(PATH|HOME|PWD|OLDPWD|SHLVL|_|DISPLAY|XAUTHORITY|WINEPREFIX|WINEARCH|WINESERVER|WINELOADER|LD_[A-Z_]*|TMPDIR|XDG_[A-Z_]*|USER|LOGNAME|SHELL|MAIL|HOSTNAME|SSH_[A-Z_]*|DBUS_[A-Z_]*|LS_COLORS|SQ_[A-Z_]*)$'

job_env() {
  local kv name
  while IFS= read -r -d '' kv; do
    name=${kv%%=*}
    [[ $name =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || continue
    [[ $name =~ $host_only ]] && continue
    printf '%s\0' "$kv"
  done < <(env -0)
  # Without TZ the program sees this host's zone, so the guest must too.
  if [ -z "${TZ+x}" ]; then
    local zone
    zone=$(readlink /etc/localtime 2>/dev/null | sed -n 's|.*/zoneinfo/||p')
    [ -n "$zone" ] && printf 'TZ=%s\0' "$zone"
  fi
  return 0
}

# Hands a job to the agent and waits for it: its output becomes ours, its
# exit code ours. The argv's first word is a program, or --sh / --shot.
submit() {
  if ! is_ready; then
    echo "vm: the emulated machine is not running; starting it" >&2
    cmd_start >&2
    exec 9>&-
  fi
  local id tmp job run what=$1
  id=$(date +%s%N)-$$
  tmp=$spool/tmp-$id job=$spool/job-$id run=$spool/run-$id
  mkdir -p "$tmp"
  printf '%s\0' "$@" >"$tmp/argv"
  job_env >"$tmp/env"
  printf '%s' "$PWD" >"$tmp/cwd"
  mv "$tmp" "$job"
  # Stopped ourselves (ctest's time limit, ^C): the job stops too.
  trap 'rm -rf "$job"; [ -d "$run" ] && touch "$run/cancel"; exit 143' TERM INT HUP

  local waited=0 pid alive
  pid=$(qemu_pid) || true
  while [ ! -f "$run/rc" ]; do
    sleep 0.05
    waited=$((waited + 1))
    (( waited % 20 )) && continue
    # A sign that we still wait: the agent stops jobs nobody waits for.
    [ -d "$run" ] && touch "$run/beat" 2>/dev/null || true
    if [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "vm: the emulated machine stopped while running $what" >&2
      console_tail
      rm -rf "$job" "$run"
      exit 125
    fi
    if [ -d "$job" ] && [ $waited -gt 1200 ]; then
      alive=$(cat "$spool/alive" 2>/dev/null || echo 0)
      if [ $(( $(date +%s) - alive )) -gt 60 ]; then
        echo "vm: the emulated machine does not take jobs (no sign of life for a minute)" >&2
        console_tail
        rm -rf "$job"
        exit 125
      fi
    fi
  done
  cat "$run/out" 2>/dev/null || true
  cat "$run/err" >&2 2>/dev/null || true
  local rc
  rc=$(cat "$run/rc")
  rm -rf "$run"
  # A program that ends badly after all its output (a crash while exiting)
  # says nothing else: name the code.
  [ "$rc" = 0 ] || echo "vm: ${what##*/} ended with exit code $rc" >&2
  exit "$rc"
}

cmd_exec() {
  [ $# -gt 0 ] || { echo "vm: exec needs a program" >&2; exit 2; }
  local prog=$1
  shift
  [[ $prog == /* ]] || prog=$PWD/$prog
  submit "$prog" "$@"
}

# The guest's Xvfb screen as a PNG (xwd and netpbm inside the guest).
cmd_screenshot() {
  local out=${1:?vm: screenshot needs a file name}
  [[ $out == /* ]] || out=$PWD/$out
  (submit --shot "$out") || { echo "vm: the screenshot failed" >&2; exit 1; }
  echo "$out"
}

case ${1:-} in
  start) cmd_start ;;
  stop) cmd_stop ;;
  release) cmd_release ;;
  status) cmd_status ;;
  exec) shift; cmd_exec "$@" ;;
  screenshot) shift; cmd_screenshot "$@" ;;
  shell) shift; submit --sh "$*" ;;
  *) echo "usage: vm.sh start|stop|release|status|exec PROG [ARGS]|screenshot FILE.png|shell CMD" >&2; exit 2 ;;
esac
