list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/NativeCallbacks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NativeCallbacks.h
  ${CMAKE_CURRENT_LIST_DIR}/NativeEvents.h
  ${CMAKE_CURRENT_LIST_DIR}/NativeHost.h
  ${CMAKE_CURRENT_LIST_DIR}/NativeInterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NativeInterface.h
)
