#!/bin/sh
# fused_multiply_adds.sh OBJDUMP PROGRAM PATTERN [CPU_FLAG]
#
# Counts the fused multiply-adds in the code of PROGRAM that computes the
# image: the escape loop (JuliaEscapeSteps, also inlined into
# RenderJuliaPass) and the palette (BuildPalette). PATTERN is an extended
# regular expression for the target's fused instructions in OBJDUMP's
# disassembly (GNU objdump's or llvm-objdump's). A build whose image test is
# meant to cover fused arithmetic only does if the compiler used some, so a
# count of none fails. With CPU_FLAG, a CPU of this machine's without that
# flag in /proc/cpuinfo (no FMA) skips the count (status 77).
set -eu
objdump=$1 program=$2 pattern=$3
if [ $# -ge 4 ] && ! grep -qw "$4" /proc/cpuinfo; then
  echo "the CPU has no $4: nothing to count"
  exit 77
fi
"$objdump" -d --no-show-raw-insn -C "$program" | awk -v pattern="$pattern" '
  /^[0-9a-f]+ <.*>:$/ {
    name = ""
    if (match($0, /<(JuliaEscapeSteps|RenderJuliaPass|BuildPalette)\(/))
      name = substr($0, RSTART + 1, RLENGTH - 2)
  }
  name != "" && $0 ~ pattern { count[name]++; total++ }
  END {
    for (name in count) print "fused multiply-adds in " name ": " count[name]
    print "in all: " total + 0
    exit total > 0 ? 0 : 1
  }'
