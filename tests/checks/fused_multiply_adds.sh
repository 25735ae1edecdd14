#!/bin/sh
# fused_multiply_adds.sh PROGRAM
#
# Counts the fused multiply-adds in the code of a -march=native build that
# computes the image: the escape loop (JuliaEscapeSteps, also inlined into
# RenderJuliaPass) and the palette (BuildPalette). That build's image test
# only covers fused arithmetic if the compiler used some, so on a CPU with
# FMA a count of none fails; without FMA the test is skipped (status 77).
# gcc fuses in both places; clang keeps the escape loop's products for the
# next step's Norm, so it fuses in the palette only.
set -eu
if ! grep -qw fma /proc/cpuinfo; then
  echo "the CPU has no FMA: nothing to count"
  exit 77
fi
objdump -d --no-show-raw-insn -C "$1" | awk '
  /^[0-9a-f]+ <.*>:$/ {
    name = ""
    if (match($0, /<(JuliaEscapeSteps|RenderJuliaPass|BuildPalette)\(/))
      name = substr($0, RSTART + 1, RLENGTH - 2)
  }
  name != "" && /\tv?f(n?madd|n?msub)[0-9]*[sp][sd]/ { count[name]++; total++ }
  END {
    for (name in count) print "fused multiply-adds in " name ": " count[name]
    print "in all: " total + 0
    exit total > 0 ? 0 : 1
  }'
