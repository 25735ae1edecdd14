#!/usr/bin/env bash
# Fails unless every entry of a zip is dated by the last commit of the
# sources it was made from, not by the time it was made:
#
#   packaging/check-dates.sh ZIP SOURCE_DIR
set -euo pipefail
epoch=$(git -C "$2" log -1 --format=%ct)
export TZ=UTC
case $1 in
  *.zip)
    want=$(date -d "@$epoch" '+%Y%m%d.%H%M%S')
    dates=$(unzip -Z -T "$1" | awk 'NF >= 8 && $1 ~ /^[-d]/ { print $7 }') ;;
  *) echo "not a package this knows: $1"; exit 1 ;;
esac
[ -n "$dates" ] || { echo "no entries found in $1"; exit 1; }
others=$(echo "$dates" | grep -vxF "$want" | sort -u || true)
if [ -n "$others" ]; then
  echo "$1 has entries dated $others, not by the last commit ($want UTC)"
  exit 1
fi
echo "every entry of $1 is dated $want UTC, the last commit's time"
