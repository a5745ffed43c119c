# cmake -DNM=nm -DLIBRARY=lib.so -DEXPECTED=exports.map -P CheckExports.cmake
# Fails unless the library's defined dynamic symbols are exactly those the map names.
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_]*" exported "${listing}")
list(TRANSFORM exported STRIP)
list(SORT exported)

file(STRINGS ${EXPECTED} map_lines REGEX "^[ \t]*[A-Za-z_][A-Za-z0-9_]*;")
set(expected)
foreach(line IN LISTS map_lines)
  string(REGEX REPLACE "[ \t;]" "" name "${line}")
  list(APPEND expected ${name})
endforeach()
list(SORT expected)

if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported symbols differ\n  exported: ${exported}\n  expected: ${expected}")
endif()
list(LENGTH exported count)
message(STATUS "${count} exported symbols, as expected")
