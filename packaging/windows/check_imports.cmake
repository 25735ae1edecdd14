cmake_minimum_required(VERSION 3.16)
# Fails unless the PE file FILE imports only Windows' own DLLs and those
# named in EXTRA, as OBJDUMP -p lists its imports:
#
#   cmake -DOBJDUMP=... -DFILE=... [-DEXTRA=sdl2.dll] -P check_imports.cmake
#
# A runtime DLL of the compiler's (libstdc++-6.dll, libwinpthread-1.dll,
# libgcc_s_seh-1.dll) would be missing on a user's machine.
set(windows_dlls advapi32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll
  ole32.dll oleaut32.dll setupapi.dll shell32.dll user32.dll version.dll
  winmm.dll)
execute_process(COMMAND ${OBJDUMP} -p ${FILE}
  OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${FILE}")
endif()
string(REGEX MATCHALL "\tDLL Name: [^\n]+" lines "${dump}")
set(imports "")
foreach(line IN LISTS lines)
  string(REPLACE "\tDLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" dll)
  list(APPEND imports ${dll})
endforeach()
list(SORT imports)
message("${FILE} imports: ${imports}")
if(NOT imports)
  message(FATAL_ERROR "no imports found: not a PE file objdump can read?")
endif()
foreach(dll IN LISTS imports)
  if(NOT dll IN_LIST windows_dlls AND NOT dll IN_LIST EXTRA)
    message(FATAL_ERROR "${FILE} needs ${dll}, which is not Windows' own")
  endif()
endforeach()
