# cmake -DREADELF=readelf -DLIBRARY=lib.so -P CheckNeeded.cmake
# Fails when the library needs a shared library a phone would not have or we would not build
# for it: no SDL, no X11 or Wayland, no desktop GL or EGL (the host owns the surface), no
# sound server. What may appear: the C and C++ runtimes and the dynamic loader, OpenGL ES 2, and the engine's own
# third-party libraries (and the sanitizer runtimes of a sanitizer build).
execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]+\\]" entries "${dynamic}")
# The dynamic loader appears when thread-local storage is reached through it (__tls_get_addr).
set(allowed "^(lib(c|m|dl|rt|pthread|stdc\\+\\+|gcc_s|GLESv2|z|pugixml|freetype|stb|asan|ubsan)\\.so|ld-linux)")
set(refused)
set(needed)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" name "${entry}")
  list(APPEND needed ${name})
  if(NOT name MATCHES "${allowed}")
    list(APPEND refused ${name})
  endif()
endforeach()
if(refused)
  message(FATAL_ERROR "${LIBRARY} needs libraries a phone build cannot have: ${refused}")
endif()
message(STATUS "needed: ${needed}")
