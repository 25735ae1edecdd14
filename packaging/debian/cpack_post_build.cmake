# Runs inside cpack once the package is written. CPack's DEB generator gives
# the three members of the .deb's ar archive the file modes of its temporary
# files, which follow the umask of whoever runs cpack (rw-rw-r-- under 002,
# say); dpkg ignores them, but they make two builds differ. They become
# rw-r--r--, as dpkg-deb writes them: ar headers are plain text of fixed
# width, so the mode field is rewritten in place.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  execute_process(
    COMMAND /usr/bin/python3 -c [[
import sys
with open(sys.argv[1], "r+b") as f:
    data = f.read()
    if not data.startswith(b"!<arch>\n"):
        sys.exit("not an ar archive")
    offset = 8
    while offset + 60 <= len(data):
        size = int(data[offset + 48:offset + 58])
        f.seek(offset + 40)
        f.write(b"100644  ")
        offset += 60 + size + size % 2
]] "${package}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not set the file modes in ${package}")
  endif()
endforeach()
