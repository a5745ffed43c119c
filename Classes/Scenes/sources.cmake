# The screens; each lists its own sources.
foreach(screen IN ITEMS gacha select pause loading title result)
  include(${CMAKE_CURRENT_LIST_DIR}/sources_${screen}.cmake OPTIONAL)
endforeach()
