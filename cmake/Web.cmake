# What the browser build does differently; included when the toolchain is
# emscripten's (emcmake cmake). The engine's sources are the desktop's: the
# platform library takes src/platform/web/ instead of sdl/ and posix/. The
# C libraries are libjpeg, libpng and zlib built for WebAssembly, named by
# their usual cache variables (JPEG_LIBRARY, JPEG_INCLUDE_DIR, PNG_LIBRARY,
# PNG_PNG_INCLUDE_DIR, ZLIB_LIBRARY, ZLIB_INCLUDE_DIR; scripts/web.sh sets them).

# Tests, bench, fuzz targets and the authoring tools run on the desktop only;
# the page's data.vm comes from the desktop build.
set(VELMORA_TESTS OFF CACHE BOOL "Build the test suites")
set(VELMORA_BENCH OFF CACHE BOOL "Build the bench programs")

# The SSE2 kernels compile to WebAssembly SIMD.
add_compile_options(-msimd128 -msse2)

# velmora_web_page(TARGET): the program as velmora.js and velmora.wasm, and
# the page (web/index.html, with the project's version) beside them. main runs
# when the page calls it (after data.vm is in the file system), and the blocking
# main loop gives the browser its turns through ASYNCIFY.
function(velmora_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sASYNCIFY "-sASYNCIFY_IMPORTS=[\"WebYield\"]" -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=2097152
    -sINVOKE_RUN=0 -sEXIT_RUNTIME=1 "-sEXPORTED_FUNCTIONS=[\"_main\",\"_malloc\"]"
    "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"ccall\",\"allocateUTF8\"]")
  configure_file(${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_BINARY_DIR}/index.html @ONLY)
endfunction()
