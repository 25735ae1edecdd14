# How julia-viewer is linked for the browser (Emscripten): a static site in
# site/ of the build folder, ready to copy to any web host: the page
# (index.html), the .js and .wasm it loads, the favicon, and what makes it an
# app that works offline: its manifest with its icon, and its service worker.

set(JULIA_SITE_DIR "${CMAKE_BINARY_DIR}/site")
set(web "${PROJECT_SOURCE_DIR}/data/web")
set(JULIA_WEB_SHELL "${web}/shell.html")

# The functions that may be on the stack when the program sleeps, and only
# they, are made able to unwind and rewind it (asyncify); every other
# function is left as it is, smaller and faster. The names are those of the
# optimized .wasm, one a line; the web_asyncify_only test finds the ones
# really on the stack at each sleep and fails on any difference.
set(JULIA_ASYNCIFY_ONLY "${web}/asyncify-only.txt")

# The program and SDL, small rather than fast, optimized together at the link
# (SDL is built as LLVM bitcode too, cmake/sdl2_from_source.cmake).
set(JULIA_WEB_COMPILE_OPTIONS -Oz -flto)
foreach(target display viewer)
  target_compile_options(${target} PRIVATE ${JULIA_WEB_COMPILE_OPTIONS})
endforeach()

# ASYNCIFY: SDL_Delay sleeps and SDL_RenderPresent yields to the browser, so
# the passes and the idle wait run as written and each frame is shown; a
# main thread that never returned would show none.
# The runtime carries only what the program uses: emmalloc, the smallest
# allocator; 4 MiB of memory rather than 16, and a 64 KiB stack rather than
# 5 MiB (the memory does not grow: with 1.25 MiB the program aborts, out of
# memory, before its first frame); only the three Module fields the page
# sets; no errno for the runtime's JavaScript; WebGL's errors not tracked,
# and its extensions enabled only when SDL asks for one, not all at context
# creation, which delays the first frame.
set(JULIA_WEB_LINK_OPTIONS
  ${JULIA_WEB_COMPILE_OPTIONS}
  -sASYNCIFY
  "-sASYNCIFY_ONLY=@${JULIA_ASYNCIFY_ONLY}"
  -sENVIRONMENT=web
  -sMALLOC=emmalloc
  -sINITIAL_MEMORY=4194304
  -sTOTAL_STACK=65536
  "-sINCOMING_MODULE_JS_API=[canvas,print,printErr]"
  -sSUPPORT_ERRNO=0
  -sGL_TRACK_ERRORS=0
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0)

# Emscripten's linker runs node with modules of Debian's (acorn), which a
# node not Debian's finds only through NODE_PATH (the web preset sets it).
# The link keeps the first configure's, so a plain cmake --build, and the
# configure it may run again, link too.
set(JULIA_NODE_PATH "$ENV{NODE_PATH}" CACHE STRING
  "NODE_PATH for Emscripten's linker")

# Links target, an executable of the program's sources, as a page:
# FOLDER/index.html, with its index.js and index.wasm, linked with the
# options above and any given after FOLDER. Emscripten's platform file makes
# every executable a .js; the page is the target here, and the .js and .wasm
# come with it. The page is this project's own, kept as written
# (Emscripten's HTML minifier is not used).
function(julia_web_page target folder)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME index
    SUFFIX ".html"
    RUNTIME_OUTPUT_DIRECTORY "${folder}"
    LINK_DEPENDS "${JULIA_WEB_SHELL};${JULIA_ASYNCIFY_ONLY}")
  target_compile_options(${target} PRIVATE ${JULIA_WEB_COMPILE_OPTIONS})
  target_link_options(${target} PRIVATE
    ${JULIA_WEB_LINK_OPTIONS}
    -sMINIFY_HTML=0
    "SHELL:--shell-file ${JULIA_WEB_SHELL}"
    ${ARGN})
  if(JULIA_NODE_PATH)
    set_target_properties(${target} PROPERTIES
      CXX_LINKER_LAUNCHER "env;NODE_PATH=${JULIA_NODE_PATH}")
  endif()
endfunction()
julia_web_page(julia-viewer "${JULIA_SITE_DIR}")

# The favicon and the app's icon are the project's own.
set(icons "${PROJECT_SOURCE_DIR}/data/icons")
configure_file("${icons}/32x32/io.github.juliaviewer.JuliaViewer.png"
  "${JULIA_SITE_DIR}/favicon.png" COPYONLY)
configure_file("${icons}/256x256/io.github.juliaviewer.JuliaViewer.png"
  "${JULIA_SITE_DIR}/icon-256.png" COPYONLY)
configure_file("${web}/manifest.json" "${JULIA_SITE_DIR}/manifest.json"
  COPYONLY)

# The service worker names its cache after every other file of the site, so
# it is written after each link (which writes the page, the .js and the
# .wasm together), and whenever another file or its template changes.
set(site_files index.html index.js index.wasm favicon.png icon-256.png
  manifest.json)
set(worker_inputs "")
foreach(file favicon.png icon-256.png manifest.json)
  list(APPEND worker_inputs "${JULIA_SITE_DIR}/${file}")
endforeach()
add_custom_command(
  OUTPUT "${JULIA_SITE_DIR}/sw.js"
  COMMAND "${CMAKE_COMMAND}" "-DTEMPLATE=${web}/sw.js.in"
    "-DSITE=${JULIA_SITE_DIR}" "-DFILES=${site_files}"
    -DPREFIX=julia-viewer- "-DOUTPUT=${JULIA_SITE_DIR}/sw.js"
    -P "${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake"
  DEPENDS julia-viewer ${worker_inputs} "${web}/sw.js.in"
    "${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake"
  COMMENT "Writing the service worker, site/sw.js"
  VERBATIM)
add_custom_target(service_worker ALL DEPENDS "${JULIA_SITE_DIR}/sw.js")
unset(web)
unset(icons)
unset(site_files)
unset(worker_inputs)
