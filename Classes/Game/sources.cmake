# The play scene, the play field and its touch layer.
list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GameLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameLayer.h
  ${CMAKE_CURRENT_LIST_DIR}/GameScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameScene.h
  ${CMAKE_CURRENT_LIST_DIR}/InputLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputLayer.h
  ${CMAKE_CURRENT_LIST_DIR}/TouchDelegate.h
)
