# The screens; each lists its own sources.
foreach(screen IN ITEMS gacha select pause)
  include(${CMAKE_CURRENT_LIST_DIR}/sources_${screen}.cmake OPTIONAL)
endforeach()
