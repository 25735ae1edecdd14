# cmake -DCOMMANDS=compile_commands.json -P no_fast_math.cmake
#
# Fails when a build's compile commands carry a flag that lets the compiler
# change floating-point results. The image builds show that the program draws
# the same bytes at every optimisation level; such a flag would make that
# proof worthless, and the image could differ with the next compiler.
file(READ "${COMMANDS}" commands)
string(REGEX MATCHALL
  "-(Ofast|ffast-math|funsafe-math-optimizations|fassociative-math|freciprocal-math|ffinite-math-only|fno-signed-zeros)"
  found "${commands}")
if(found)
  list(REMOVE_DUPLICATES found)
  message(FATAL_ERROR "value-changing floating-point flags in ${COMMANDS}: ${found}")
endif()
message("no value-changing floating-point flags in ${COMMANDS}")
