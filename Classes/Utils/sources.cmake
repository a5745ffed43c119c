list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AnimateCreator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnimateCreator.h
  ${CMAKE_CURRENT_LIST_DIR}/GameManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameManager.h
  ${CMAKE_CURRENT_LIST_DIR}/GameViewHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameViewHelper.h
  ${CMAKE_CURRENT_LIST_DIR}/IntFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IntFormat.h
  ${CMAKE_CURRENT_LIST_DIR}/MenuItemSpriteFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuItemSpriteFrame.h
  ${CMAKE_CURRENT_LIST_DIR}/ModalLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModalLayer.h
  ${CMAKE_CURRENT_LIST_DIR}/PrivateUserDefault.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrivateUserDefault.h
  ${CMAKE_CURRENT_LIST_DIR}/SoundManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundManager.h
)
