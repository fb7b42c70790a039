# The keyboard mapping dialog, the graphic keyboard and the key pictures they are drawn with.
target_sources(tarvik_ui PRIVATE
  ${CMAKE_SOURCE_DIR}/src/input/key_pictures.cpp
  ${CMAKE_SOURCE_DIR}/src/input/keymap_dialog.cpp
  ${CMAKE_SOURCE_DIR}/src/input/graphic_keyboard.cpp)
