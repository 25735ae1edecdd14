#!/usr/bin/env bash
# The checked builds and the source checks, run by scripts/test.sh after the
# main build (build/) and its tests. Each step prints a heading; every step
# runs even when an earlier one failed, and the script ends with a summary and
# a non-zero status if any step failed.
#
#   1. sanitizers: a clang build with AddressSanitizer, UndefinedBehavior-
#      Sanitizer and leak checking (build-asan/), running the whole test suite
#   2. image identity: julia-viewer built by gcc -O0, gcc -O3 -march=native and
#      clang -O2 (build-image-*/) draws the same finished frame, byte for byte
#   3. clang-tidy over src/, with .clang-tidy
#   4. clang-format --dry-run over src/, tests/ and bench/, with .clang-format
#   5. valgrind memcheck on the real julia-viewer, quitting from the idle wait
#
# With arguments, only the steps of those numbers run: scripts/checks.sh 2 5.
# Every build folder here is made anew on each run, so the compilers' warnings
# are always seen; any warning fails its step.
# shellcheck disable=SC2317  # the steps are called by name, below
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
# Tells this run's build folders from those an earlier run left.
run_id="$$-$(date +%s)"

# The SDL spy of the main build, preloaded into the real julia-viewer in steps 2 and
# 5. It only logs, steers polls and dumps frames, whatever compiled julia-viewer.
spy=$root/build/tests/libsdl_spy.so
# FNV-1a 64 of the finished 640 x 480 ARGB8888 frame (tests/julia_pass_test).
golden=ae9e6f84e854ab37
# A hung program fails its step instead of the whole run; no check here
# depends on how long anything takes. SDL turns SIGTERM into a quit request,
# so KILL follows if that is not enough.
run_limit=(timeout -k 10 600)

heading() { printf '\n==== %s\n' "$*"; }
note() { printf -- '---- %s\n' "$*"; }

# Empties folder $1, or makes it.
fresh_dir() { rm -rf "$1" && mkdir -p "$1"; }

# Configures folder $1 with the arguments after $2, then builds the targets
# named in $2 (space-separated; "" builds everything), failing on any
# compiler warning.
build() {
  local dir=$1 targets=$2
  shift 2
  mkdir -p "$dir"
  cmake -S "$root" -B "$dir" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" \
    >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; return 1; }
  local target_args=()
  local target
  for target in $targets; do target_args+=(--target "$target"); done
  if ! cmake --build "$dir" -j "$jobs" "${target_args[@]}" \
    >"$dir/build.log" 2>&1; then
    cat "$dir/build.log"
    return 1
  fi
  if grep -E 'warning:' "$dir/build.log"; then
    echo "compiler warnings in $dir (full log: $dir/build.log)"
    return 1
  fi
  echo "built ${dir#"$root"/}: no warnings"
}

# Fails when a build's compile commands carry a flag that lets the compiler
# change floating-point results.
no_fast_math() {
  local db=$1/compile_commands.json
  if grep -oE -- '-(Ofast|ffast-math|funsafe-math-optimizations|fassociative-math|freciprocal-math|ffinite-math-only|fno-signed-zeros)' \
    "$db" | sort -u | grep .; then
    echo "value-changing floating-point flags in $db"
    return 1
  fi
}

# Runs a command headless, with the spy preloaded: run_julia [NAME=value...]
# -- COMMAND [ARG...], the command being julia-viewer or a tool that starts it. Its
# standard output goes to $out_file; returns its exit status.
run_julia() {
  local settings=()
  while [ "$1" != -- ]; do
    settings+=("$1")
    shift
  done
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen \
    LD_PRELOAD="$spy" JULIA_SPY_NO_DELAY=1 "${settings[@]}" \
    "${run_limit[@]}" "$@" >"$out_file"
}

# FNV-1a 64 of a file, as 16 hex digits. Perl is in every Debian; its
# integers are 64-bit and wrap (Perl is built with -fwrapv).
fnv1a64() {
  perl -e 'use integer; local $/; open(my $f, "<:raw", $ARGV[0]) or die;
    my $h = -3750763034362895579;  # 0xcbf29ce484222325
    $h = ($h ^ $_) * 1099511628211 for unpack("C*", <$f>);
    printf("%016x\n", $h);' "$1"
}

# The builds of julia-viewer alone that step 2 compares: name|C compiler|C++
# compiler|flags. Steps 3 and 5 reuse two of them.
image_builds=(
  "gcc-O0|gcc|g++|-O0 -g"
  "gcc-O3-native|gcc|g++|-O3 -march=native"
  "clang-O2|clang|clang++|-O2"
)

# Builds julia-viewer afresh in build-image-$1, one of image_builds.
build_image() {
  local entry name cc cxx flags
  for entry in "${image_builds[@]}"; do
    IFS='|' read -r name cc cxx flags <<<"$entry"
    [ "$name" = "$1" ] || continue
    local dir=$root/build-image-$name
    note "$name: $cxx $flags"
    fresh_dir "$dir" || return 1
    build "$dir" julia-viewer \
      -DCMAKE_BUILD_TYPE=None -DJULIA_TESTS=OFF -DJULIA_BENCHMARKS=OFF \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" || return 1
    no_fast_math "$dir" || return 1
    echo "$run_id" >"$dir/run-id"
    return 0
  done
  echo "no image build named $1"
  return 1
}

# build-image-$1, unless an earlier step of this run made it.
ensure_image() {
  if [ "$(cat "$root/build-image-$1/run-id" 2>/dev/null)" != "$run_id" ]; then
    build_image "$1"
  fi
}

# ---------------------------------------------------------------------------

step_sanitizers() {
  local dir=$root/build-asan
  local flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
  flags+=" -fno-sanitize-recover=all"
  # clang links the sanitizer runtimes statically into each executable (not
  # into shared libraries), so preloading a plain library such as the spy
  # into a sanitized julia-viewer needs nothing more; ASAN_OPTIONS'
  # verify_asan_link_order only concerns the shared runtime of gcc's
  # -fsanitize=address and is not needed. The spy itself is built without
  # sanitizers (tests/sanitizer/unsanitized_spy.cmake explains why).
  fresh_dir "$dir"
  clang -c -O1 -fPIC "$root/tests/sanitizer/keep_libraries_loaded.c" \
    -o "$dir/keep_libraries_loaded.o"
  build "$dir" "" \
    -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="-O1 -g $flags" -DCMAKE_CXX_FLAGS="-O1 -g $flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags $dir/keep_libraries_loaded.o" \
    -DCMAKE_PROJECT_INCLUDE="$root/tests/sanitizer/unsanitized_spy.cmake"
  no_fast_math "$dir"
  # (grep -c reads all of nm's output: with pipefail, grep -q could fail nm.)
  if [ "$(nm -D "$dir/tests/libsdl_spy.so" | grep -c ' U __asan')" != 0 ]; then
    echo "the SDL spy was built with AddressSanitizer"
    return 1
  fi
  if [ "$(nm "$dir/julia-viewer" | grep -cE ' T dlclose$')" != 1 ]; then
    echo "julia-viewer of the sanitizer build does not keep its libraries loaded"
    return 1
  fi

  # Every report of every process, the julia-viewer children included, lands in
  # reports/ (log_path adds the pid), so none can go unseen.
  local reports=$dir/reports
  mkdir -p "$reports"
  # Global objects (sdl, screen, events) make initialisation order matter.
  export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:log_path=$reports/report"
  export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:log_path=$reports/report"
  local status=0
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" ||
    status=1
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
  local found
  found=$(find "$reports" -type f | sort)
  if [ -n "$found" ]; then
    note "sanitizer reports:"
    local report
    for report in $found; do
      note "$report"
      cat "$report"
    done
    status=1
  else
    echo "sanitizer reports: none"
  fi
  return "$status"
}

step_image_identity() {
  if [ ! -f "$spy" ]; then
    echo "$spy is missing: build the main folder first (scripts/test.sh)"
    return 1
  fi
  if grep -qw fma /proc/cpuinfo; then
    local fma=yes
  else
    local fma=no
  fi
  echo "CPU has FMA: $fma"
  # gcc contracts a*b+c into one fused multiply-add in C++ unless told not to
  # (clang keeps contraction within one expression); the image must not care.
  echo "gcc's -ffp-contract at -O3 -march=native: $(g++ -O3 -march=native \
    -Q --help=optimizers | awk '$1 ~ /^-ffp-contract/ { print $NF }')"

  local status=0 first="" entry name dir hash
  for entry in "${image_builds[@]}"; do
    name=${entry%%|*}
    dir=$root/build-image-$name
    build_image "$name"
    local out_file=$dir/julia-viewer.out
    local code=0
    run_julia JULIA_SPY_QUIT_AT_POLL=64 JULIA_SPY_DUMP_AT_UPDATE=64 \
      JULIA_SPY_DUMP="$dir/image.raw" -- "$dir/julia-viewer" || code=$?
    if [ "$code" -ne 0 ] || [ -s "$out_file" ]; then
      echo "$name: julia-viewer exited with $code, printing:"
      cat "$out_file"
      status=1
      continue
    fi
    hash=$(fnv1a64 "$dir/image.raw")
    echo "$name: image $(stat -c %s "$dir/image.raw") bytes, FNV-1a $hash"
    if [ "$hash" != "$golden" ]; then
      echo "$name: differs from the golden $golden"
      status=1
    fi
    if [ -z "$first" ]; then
      first=$dir/image.raw
    elif ! cmp "$first" "$dir/image.raw"; then
      status=1
    fi
  done

  # Informational: whether -march=native put fused multiply-adds into the
  # escape loop (JuliaEscapeSteps, also inlined into RenderJuliaPass).
  local count
  count=$(objdump -d --no-show-raw-insn -C "$root/build-image-gcc-O3-native/julia-viewer" |
    awk '/^[0-9a-f]+ <.*>:$/ { inside = /<(JuliaEscapeSteps|RenderJuliaPass)\(/ }
         inside && /\tv?f(n?madd|n?msub)[0-9]*[sp][sd]/ { n++ }
         END { print n + 0 }')
  echo "fused multiply-adds in the -march=native escape loop: $count"
  if [ "$fma" = yes ] && [ "$count" -gt 0 ]; then
    echo "confirmed: the -march=native build computes with FMA"
  elif [ "$fma" = yes ]; then
    echo "note: the CPU has FMA but the compiler used none in the escape loop"
  fi
  return "$status"
}

step_clang_tidy() {
  # The clang -O2 build of step 2 holds the compile commands of src/.
  local db=$root/build-image-clang-O2
  ensure_image clang-O2
  clang-tidy --version | grep -i version
  local files
  files=$(find src -name '*.cpp' | sort)
  echo "$files" | tr '\n' ' '
  echo
  # One file per clang-tidy, several at a time; any finding is an error.
  # The count of diagnostics it filtered out of system headers is dropped.
  local status=0
  echo "$files" | xargs -P "$jobs" -n 1 clang-tidy --quiet -p "$db" \
    >"$db/clang-tidy.log" 2>&1 || status=$?
  grep -v 'warnings\? generated\.$' "$db/clang-tidy.log" || true
  if [ "$status" -ne 0 ]; then
    echo "clang-tidy: findings above"
    return 1
  fi
  echo "clang-tidy: no findings"
}

step_clang_format() {
  clang-format --version
  local files unclean=()
  files=$(find src tests bench -name '*.h' -o -name '*.cpp' | sort)
  local file
  for file in $files; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unclean+=("$file")
  done
  echo "$(echo "$files" | wc -l) files checked"
  if [ ${#unclean[@]} -gt 0 ]; then
    echo "not formatted (see clang-format --dry-run FILE):"
    printf '  %s\n' "${unclean[@]}"
    return 1
  fi
  echo "clang-format: all clean"
}

step_valgrind() {
  # The gcc -O0 -g build of step 2: every frame of the program is exact.
  ensure_image gcc-O0
  local binary=$root/build-image-gcc-O0/julia-viewer
  local dir=$root/build-valgrind
  fresh_dir "$dir"
  valgrind --version
  local out_file=$dir/julia-viewer.out
  local code=0
  # llvmpipe, as everywhere else: softpipe draws the same under valgrind but
  # reads uninitialised memory inside Mesa. --keep-debuginfo keeps the names
  # of the libraries SDL_Quit unloads, for the suppressions to match.
  run_julia JULIA_SPY_QUIT_AT_POLL=66 -- valgrind --error-exitcode=3 \
    --leak-check=full --errors-for-leak-kinds=definite \
    --show-leak-kinds=definite,indirect --keep-debuginfo=yes \
    --num-callers=40 --suppressions="$root/tests/sanitizer/valgrind.supp" \
    --log-file="$dir/memcheck.log" "$binary" || code=$?
  grep -E 'ERROR SUMMARY|definitely lost:|indirectly lost:|All heap blocks' \
    "$dir/memcheck.log" | sed -E 's/^==[0-9]+== +//'
  if [ "$code" -ne 0 ] || [ -s "$out_file" ]; then
    echo "julia-viewer under valgrind exited with $code, printing:"
    cat "$out_file"
    cat "$dir/memcheck.log"
    return 1
  fi
  echo "valgrind: clean (full log: $dir/memcheck.log)"
}

# ---------------------------------------------------------------------------

steps=(
  "1/5 Sanitizers: clang ASan + UBSan + LSan, whole test suite|step_sanitizers"
  "2/5 Image identity: gcc -O0, gcc -O3 -march=native, clang -O2|step_image_identity"
  "3/5 clang-tidy over src/|step_clang_tidy"
  "4/5 clang-format over src/, tests/, bench/|step_clang_format"
  "5/5 valgrind memcheck: julia-viewer on the offscreen driver, quit while idle|step_valgrind"
)
wanted=" $* "
results=()
failed=0
number=0
for entry in "${steps[@]}"; do
  number=$((number + 1))
  if [ $# -gt 0 ] && [[ $wanted != *" $number "* ]]; then continue; fi
  title=${entry%|*}
  function=${entry##*|}
  heading "$title"
  start=$SECONDS
  # A subshell of its own, outside any condition, so `set -e` holds inside
  # the step and a failing step still lets the others run.
  set +e
  (
    set -e
    "$function"
  )
  status=$?
  set -e
  elapsed=$((SECONDS - start))
  if [ $status -eq 0 ]; then
    results+=("PASS  ${elapsed}s  $title")
  else
    results+=("FAIL  ${elapsed}s  $title")
    failed=1
  fi
done

heading "Checks summary"
printf '%s\n' "${results[@]}"
exit $failed
