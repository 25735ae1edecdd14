# How julia-viewer is linked for the browser (Emscripten): a static site in
# site/ of the build folder, ready to copy to any web host: the page
# (index.html), the .js and .wasm it loads, and the favicon.

set(JULIA_SITE_DIR "${CMAKE_BINARY_DIR}/site")
set(shell "${PROJECT_SOURCE_DIR}/data/web/shell.html")

# Emscripten's platform file makes every executable a .js; the page is the
# target here, and the .js and .wasm come with it.
set_target_properties(julia-viewer PROPERTIES
  OUTPUT_NAME index
  SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY "${JULIA_SITE_DIR}"
  LINK_DEPENDS "${shell}")
# ASYNCIFY: SDL_Delay sleeps and SDL_RenderPresent yields to the browser, so
# the passes and the idle wait run as written and each frame is shown; a
# main thread that never returned would show none. The page is this
# project's own, kept as written (Emscripten's HTML minifier is not used).
target_link_options(julia-viewer PRIVATE
  -sASYNCIFY
  -sENVIRONMENT=web
  -sMINIFY_HTML=0
  "SHELL:--shell-file ${shell}")

# Emscripten's linker runs node with modules of Debian's (acorn), which a
# node not Debian's finds only through NODE_PATH (the web preset sets it).
# The link keeps the first configure's, so a plain cmake --build, and the
# configure it may run again, link too.
set(JULIA_NODE_PATH "$ENV{NODE_PATH}" CACHE STRING
  "NODE_PATH for Emscripten's linker")
if(JULIA_NODE_PATH)
  set_target_properties(julia-viewer PROPERTIES
    CXX_LINKER_LAUNCHER "env;NODE_PATH=${JULIA_NODE_PATH}")
endif()

# The favicon is the project's own icon.
configure_file(
  "${PROJECT_SOURCE_DIR}/data/icons/32x32/io.github.juliaviewer.JuliaViewer.png"
  "${JULIA_SITE_DIR}/favicon.png" COPYONLY)
unset(shell)
