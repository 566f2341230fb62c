# Writes the page (its style sheet and script written into it, the program's size into the
# script), the icons and the program into SITE_DIR and the service worker with the list of
# files to keep and a cache version made from their contents.
cmake_minimum_required(VERSION 3.20)  # for if(IN_LIST) in script mode
file(MAKE_DIRECTORY ${SITE_DIR})

# The page's own style sheet and script are written into index.html: a first visit then starts
# the game's downloads and its WebGL context as soon as the page arrives, without waiting for two
# more requests (on a phone's network each costs a round trip).
file(READ ${PAGE_DIR}/index.html page)
set(inlined "")
string(REGEX MATCHALL "<link rel=\"stylesheet\" href=\"[^\"]+\">" sheets "${page}")
foreach(tag ${sheets})
  string(REGEX REPLACE ".*href=\"([^\"]+)\".*" "\\1" name "${tag}")
  file(READ ${PAGE_DIR}/${name} body)
  string(REPLACE "${tag}" "<style>\n${body}</style>" page "${page}")
  list(APPEND inlined ${name})
endforeach()
# The loading bar counts the program's bytes against its size, which a compressed answer's
# Content-Length does not tell: the script gets the size written in.
file(SIZE ${PROGRAM_DIR}/quarterturn.wasm QT_WASM_BYTES)
string(REGEX MATCHALL "<script src=\"[^\"]+\"></script>" scripts "${page}")
foreach(tag ${scripts})
  string(REGEX REPLACE ".*src=\"([^\"]+)\".*" "\\1" name "${tag}")
  file(READ ${PAGE_DIR}/${name} body)
  string(REPLACE "@QT_WASM_BYTES@" "${QT_WASM_BYTES}" body "${body}")
  string(FIND "${body}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${name} cannot be written into the page: it holds </script")
  endif()
  string(REPLACE "${tag}" "<script>\n${body}</script>" page "${page}")
  list(APPEND inlined ${name})
endforeach()
file(WRITE ${SITE_DIR}/index.html.new "${page}")
file(COPY_FILE ${SITE_DIR}/index.html.new ${SITE_DIR}/index.html ONLY_IF_DIFFERENT)
file(REMOVE ${SITE_DIR}/index.html.new)

set(files index.html)
foreach(name ${PAGE_FILES})
  if(name STREQUAL "index.html")
    continue()
  endif()
  if(name IN_LIST inlined)
    file(REMOVE ${SITE_DIR}/${name})  # left by an older build
    continue()
  endif()
  file(COPY_FILE ${PAGE_DIR}/${name} ${SITE_DIR}/${name} ONLY_IF_DIFFERENT)
  list(APPEND files ${name})
endforeach()
foreach(name ${ICON_FILES})
  file(COPY_FILE ${ICON_DIR}/${name} ${SITE_DIR}/${name} ONLY_IF_DIFFERENT)
  list(APPEND files ${name})
endforeach()
foreach(name quarterturn.js quarterturn.wasm)
  file(COPY_FILE ${PROGRAM_DIR}/${name} ${SITE_DIR}/${name} ONLY_IF_DIFFERENT)
  list(APPEND files ${name})
endforeach()

set(hashes "")
foreach(name ${files})
  file(SHA256 ${SITE_DIR}/${name} hash)
  string(APPEND hashes "${name} ${hash}\n")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)

# './' is the page itself, as the browser asks for it at the site's root.
set(SITE_FILES "'./'")
foreach(name ${files})
  string(APPEND SITE_FILES ", '${name}'")
endforeach()
configure_file(${PAGE_DIR}/sw.js.in ${SITE_DIR}/sw.js @ONLY)
