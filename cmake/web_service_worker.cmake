# Writes the site's service worker, sw.js, from its template (cmake -P):
#
#   cmake -DTEMPLATE=sw.js.in -DSITE=site -DFILES=a;b;... -DPREFIX=name-
#         -DOUTPUT=site/sw.js -P web_service_worker.cmake
#
# The worker caches FILES, the site's files, under a cache named PREFIX and
# 16 hex digits of a SHA-256 over each file's name and SHA-256: any change
# to any file of the site gives the worker a new cache.

set(manifest "")
set(quoted "")
foreach(file IN LISTS FILES)
  file(SHA256 "${SITE}/${file}" digest)
  string(APPEND manifest "${digest}  ${file}\n")
  list(APPEND quoted "'${file}'")
endforeach()
string(SHA256 key "${manifest}")
string(SUBSTRING "${key}" 0 16 key)
set(cache "${PREFIX}${key}")
set(prefix "${PREFIX}")
list(JOIN quoted ", " files)
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
