#!/usr/bin/env bash
# Run after the Wine tests (the cleanup of their fixture):
#
#   end_wine_prefixes.sh WINESERVER PREFIXES
#
# Every test removes its own prefix once it has ended the prefix's programs;
# a folder still in PREFIXES belongs to a test that was ended from outside
# (CTest's TIMEOUT) or crashed. Its programs are ended here, so that none
# outlives the tests: the prefix's server first, then, by their environment,
# any program the dead test had started that was still starting up, and the
# folder is removed. Fails if there was any.
set -euo pipefail
wineserver=$1
prefixes=$2

shopt -s nullglob
left=("$prefixes"/julia-test-*)
if [ ${#left[@]} = 0 ]; then
  # What the servers leave of their sockets' folders, under TMPDIR.
  rm -rf "$prefixes"/wine-*
  exit 0
fi

# The pids of the processes running in a prefix under PREFIXES.
in_prefixes() {
  local proc
  for proc in /proc/[0-9]*; do
    if grep -qzs "^WINEPREFIX=$prefixes/" "$proc/environ"; then
      echo "${proc#/proc/}"
    fi
  done
}

for folder in "${left[@]}"; do
  echo "$folder was left behind; ending its programs"
  WINEPREFIX=$folder/prefix "$wineserver" -k 2>/dev/null || true
done
for _ in $(seq 100); do
  pids=$(in_prefixes)
  [ -z "$pids" ] && break
  # shellcheck disable=SC2086
  kill -KILL $pids 2>/dev/null || true
  sleep 0.1
done
if [ -n "$(in_prefixes)" ]; then
  echo "programs of the prefixes still run:"
  ps -o pid,args -p "$(in_prefixes | paste -sd,)" || true
fi
rm -rf "${left[@]}" "$prefixes"/wine-*
echo "a Wine test left its prefix behind"
exit 1
