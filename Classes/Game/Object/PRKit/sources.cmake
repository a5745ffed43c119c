list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PRFilledPolygon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PRFilledPolygon.h
  ${CMAKE_CURRENT_LIST_DIR}/Triangulate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Triangulate.h
)
