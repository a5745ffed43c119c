list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AppDelegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppDelegate.h
  ${CMAKE_CURRENT_LIST_DIR}/SceneFlow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneFlow.h
  ${CMAKE_CURRENT_LIST_DIR}/ScreenGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenGeometry.h
)
