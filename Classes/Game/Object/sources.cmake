# The game objects; each group of objects lists its own sources.
foreach(group IN ITEMS lines enemies player)
  include(${CMAKE_CURRENT_LIST_DIR}/sources_${group}.cmake OPTIONAL)
endforeach()
