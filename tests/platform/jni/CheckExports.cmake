# cmake -DNM=nm -DLIBRARY=lib.so -DEXPECTED=exports.map -DJAVA_SOURCES="a.java|b.java"
#       -P CheckExports.cmake
# Fails unless the library's defined dynamic symbols are exactly JNI_OnLoad and the native
# methods the Java classes declare, and the version script names exactly those too: a native
# method without its export fails on the phone at its first call, and anything more is a
# symbol another library could bind to.
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_]*" exported "${listing}")
list(TRANSFORM exported STRIP)
list(SORT exported)

file(STRINGS ${EXPECTED} map_lines REGEX "^[ \t]*[A-Za-z_][A-Za-z0-9_]*;")
set(mapped)
foreach(line IN LISTS map_lines)
  string(REGEX REPLACE "[ \t;]" "" name "${line}")
  list(APPEND mapped ${name})
endforeach()
list(SORT mapped)

# JNI's short names: Java_<package with '_' for '.'>_<class>_<method>, '_' in a name as "_1".
set(declared JNI_OnLoad)
string(REPLACE "|" ";" java_sources "${JAVA_SOURCES}")
foreach(source IN LISTS java_sources)
  file(READ ${source} text)
  string(REGEX MATCH "package[ \t]+([A-Za-z0-9_.]+)[ \t]*;" ignored "${text}")
  set(package "${CMAKE_MATCH_1}")
  get_filename_component(class ${source} NAME_WE)
  string(REPLACE "_" "_1" prefix "${package}.${class}")
  string(REPLACE "." "_" prefix "${prefix}")
  string(REGEX MATCHALL "native[ \t\n]+[A-Za-z0-9_.]+[ \t\n]+[A-Za-z0-9_]+[ \t\n]*\\("
         natives "${text}")
  foreach(native IN LISTS natives)
    string(REGEX REPLACE ".*[ \t\n]([A-Za-z0-9_]+)[ \t\n]*\\($" "\\1" method "${native}")
    string(REPLACE "_" "_1" method "${method}")
    list(APPEND declared "Java_${prefix}_${method}")
  endforeach()
endforeach()
list(SORT declared)

if(NOT exported STREQUAL declared)
  message(FATAL_ERROR "exported symbols differ from the declared native methods\n"
                      "  exported: ${exported}\n  declared: ${declared}")
endif()
if(NOT mapped STREQUAL declared)
  message(FATAL_ERROR "the version script differs from the declared native methods\n"
                      "  mapped: ${mapped}\n  declared: ${declared}")
endif()
list(LENGTH exported count)
message(STATUS "${count} exported symbols: JNI_OnLoad and every declared native method")
