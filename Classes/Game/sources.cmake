# The play scene, the play field and its touch layer.
list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GameLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameLayer.h
  ${CMAKE_CURRENT_LIST_DIR}/GameLayerCollision.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameLayerLevel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameScene.h
  ${CMAKE_CURRENT_LIST_DIR}/InputLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputLayer.h
  ${CMAKE_CURRENT_LIST_DIR}/TouchDelegate.h
)
# Further play-field and popup files, each group listing its own.
foreach(group IN ITEMS level collision)
  include(${CMAKE_CURRENT_LIST_DIR}/sources_${group}.cmake OPTIONAL)
endforeach()
