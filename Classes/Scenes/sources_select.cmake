list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SelectCharacter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelectCharacter.h
)
