# The web build (Emscripten, under emcmake): programs become pages, a .html
# with its .js and .wasm, in the build's site/ folder.
#
# Every object is compiled for WebAssembly's 128-bit vectors: the field
# kernel's SIMD128 version (its scalar fallback stays, as natively).
add_compile_options(-msimd128)

set(LUMORB_SITE_DIR ${PROJECT_BINARY_DIR}/site)

# lumorb_web_page(<target> TITLE <title> TEXT <what the page shows>): builds
# <target> as site/<output name>.html from cmake/web/page.html, which shows
# the title, the text, the canvas and the program's state. The page's query
# string sets the program's environment variables (page.html?NAME=VALUE).
function(lumorb_web_page target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TITLE;TEXT" "")
  set(LUMORB_PAGE_TITLE ${ARG_TITLE})
  set(LUMORB_PAGE_TEXT ${ARG_TEXT})
  set(shell ${CMAKE_CURRENT_BINARY_DIR}/${target}-page.html)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/web/page.html ${shell} @ONLY)
  set_target_properties(${target} PROPERTIES SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${LUMORB_SITE_DIR})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${shell})
  # Debian's emcc fails minifying the page at -O1 and above.
  target_link_options(${target} PRIVATE "SHELL:--shell-file ${shell}" -sMINIFY_HTML=0 -sEXIT_RUNTIME=1)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  # Each page one item of a CMake list: its semicolons held as a placeholder.
  string(REPLACE ";" "@SEMICOLON@" text "${ARG_TEXT}")
  set_property(GLOBAL APPEND PROPERTY LUMORB_WEB_PAGES
    "<li><a href=\"${name}.html\">${ARG_TITLE}</a>: ${text}</li>")
endfunction()

# site/index.html links every page, once all are known.
function(lumorb_web_index)
  get_property(pages GLOBAL PROPERTY LUMORB_WEB_PAGES)
  list(JOIN pages "\n  " LUMORB_WEB_PAGES)
  string(REPLACE "@SEMICOLON@" ";" LUMORB_WEB_PAGES "${LUMORB_WEB_PAGES}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/web/index.html ${LUMORB_SITE_DIR}/index.html @ONLY)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL lumorb_web_index)
