list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/EnemySprite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnemySprite.h
  ${CMAKE_CURRENT_LIST_DIR}/TutorialObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TutorialObject.h
)
