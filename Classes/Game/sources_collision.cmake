# The play field's collision tests, the lost ball and the continue popup.
list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ContinuePopup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContinuePopup.h
)
