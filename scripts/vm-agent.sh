#!/bin/bash
# Job agent of the emulated test machine (runs inside the guest, started by
# its init). Takes jobs from the spool folder the host shares: a job is a
# folder holding argv and env (NUL-separated) and cwd, renamed from job-ID to
# run-ID when taken; the program runs under Wine there and out, err and rc
# come back into that folder, rc last. Jobs run concurrently, each in its own
# process group so that a cancelled one can be stopped whole. After
# $sq_idle seconds without a job, or when the host writes spool/stop, the
# agent ends and the machine powers off.
# Programs see the machine's uptime (performance counter, tick count): give
# them the host's rather than that of a machine booted a minute ago.
if [ -z "${SQ_TIME_SHIFTED:-}" ] && [ -n "${sq_uptime:-}" ]; then
  read -r up _ </proc/uptime
  shift_s=$((sq_uptime - ${up%.*}))
  if [ "$shift_s" -gt 0 ]; then
    SQ_TIME_SHIFTED=1 exec unshare --time --monotonic="$shift_s" --boottime="$shift_s" bash "$0"
  fi
fi

spool=$sq_vm/spool
idle=${sq_idle:-1200}
# Jobs get the guest's Wine settings and their own variables, not ours.
unset SQ_TIME_SHIFTED sq_mode sq_uptime shift_s up
set -m -o pipefail

say() { echo "sq-agent: $*"; }

# Makes a host path visible at the same path here: the shortest part of it
# that the guest lacks is bound from /host. A bind whose folder the host has
# since deleted (and perhaps made again) is stale and is bound afresh: it is
# no longer the folder /host shows at that path.
map_path() {
  local p=$1 pre= part
  [[ $p == /* ]] || return 0
  exec 5>/run/sq-map.lock
  flock 5
  local IFS=/
  for part in ${p#/}; do
    [ -n "$part" ] || continue
    pre=$pre/$part
    # Only binds made here are checked: the guest's own mounts (/tmp ...) stay.
    if grep -qxF "$pre" /run/sq-binds 2>/dev/null &&
      [ "$(stat -c %i "$pre/." 2>/dev/null)" != "$(stat -c %i "/host$pre/." 2>/dev/null)" ]; then
      umount -l "$pre"
      [ -e "/host$pre" ] && mount --bind "/host$pre" "$pre"
      break
    fi
    if [ ! -e "$pre" ] && [ -e "/host$pre" ]; then
      mkdir -p "$pre" && mount --bind "/host$pre" "$pre" && echo "$pre" >>/run/sq-binds
      break
    fi
  done
  flock -u 5
  exec 5>&-
}

run_job() {
  local d=$1 cwd rc
  local -a argv envs
  mapfile -d '' argv <"$d/argv"
  mapfile -d '' envs <"$d/env"
  cwd=$(<"$d/cwd")
  map_path "$cwd"
  map_path "${argv[0]}"
  if [ "${argv[0]}" = --shot ]; then
    # The screen as a PNG file at the path argv[1].
    map_path "${argv[1]}"
    { xwd -root -silent -display :0 | xwdtopnm | pnmtopng >"${argv[1]}"; } 2>"$d/err"
    rc=$?
  elif ! cd "$cwd" 2>/dev/null; then
    echo "emulated machine: no folder $cwd" >"$d/err"
    rc=127
  elif [ "${argv[0]}" = --sh ]; then
    # A shell command, for looking inside the machine.
    env "${envs[@]}" bash -c "${argv[1]}" >"$d/out" 2>"$d/err" </dev/null
    rc=$?
  else
    env "${envs[@]}" wine "${argv[@]}" >"$d/out" 2>"$d/err" </dev/null
    rc=$?
  fi
  echo "$rc" >"$d/rc.tmp"
  mv "$d/rc.tmp" "$d/rc"
}

# One server for every job; Wine's background services start now, detached.
wineserver -p >/dev/null 2>&1
wineboot >/dev/null 2>&1 </dev/null

# A waiting host wrapper touches its job's beat file every second. One that
# was killed outright (ctest's time limit) leaves its job without beats for
# ten seconds or more: the job is stopped and its folder removed. The marks
# are touched here, so that all times compared are the host's.
sweep_orphans() {
  local d
  if [ -e "$spool/.mark-new" ]; then
    for d in "$spool"/run-*; do
      [ -e "$d/beat" ] || continue
      [ "$spool/.mark-old" -nt "$d/beat" ] || continue
      if [ -e "$d/rc" ]; then rm -rf "$d"; else touch "$d/cancel"; fi
    done
    mv -f "$spool/.mark-new" "$spool/.mark-old"
  fi
  touch "$spool/.mark-new"
}

declare -A running=()
sweep=$SECONDS
mkfifo /run/sq-tick
exec 6<>/run/sq-tick
echo "$sq_boot" >"$spool/ready.tmp" && mv "$spool/ready.tmp" "$spool/ready"
say "ready"
last=$SECONDS
beat=0
while :; do
  [ -e "$spool/stop" ] && { say "stop asked"; break; }
  for d in "$spool"/job-*; do
    [ -d "$d" ] || continue
    id=${d#"$spool"/job-}
    mv "$d" "$spool/run-$id" 2>/dev/null || continue
    touch "$spool/run-$id/beat"
    run_job "$spool/run-$id" &
    running[$id]=$!
  done
  for id in "${!running[@]}"; do
    pid=${running[$id]}
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null
      unset "running[$id]"
      # Nobody waits for a cancelled job's results.
      [ -e "$spool/run-$id/cancel" ] && rm -rf "${spool:?}/run-$id"
    elif [ -e "$spool/run-$id/cancel" ]; then
      kill -KILL -- "-$pid" 2>/dev/null
    fi
  done
  [ ${#running[@]} -gt 0 ] && last=$SECONDS
  if [ $((SECONDS - last)) -ge "$idle" ]; then
    say "idle for $idle s, powering off"
    break
  fi
  if [ $((SECONDS - beat)) -ge 5 ]; then
    echo "$EPOCHSECONDS" >"$spool/alive"
    beat=$SECONDS
  fi
  if [ $((SECONDS - sweep)) -ge 10 ]; then
    sweep_orphans
    sweep=$SECONDS
  fi
  read -r -t 0.05 -u 6
done
for pid in "${running[@]}"; do kill -KILL -- "-$pid" 2>/dev/null; done
