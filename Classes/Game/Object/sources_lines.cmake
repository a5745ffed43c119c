# The course lines and the shake of the play field.
list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/FShake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FShake.h
  ${CMAKE_CURRENT_LIST_DIR}/LineObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LineObject.h
)
