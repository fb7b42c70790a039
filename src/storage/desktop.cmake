# The settings dialog with its confirmation box, the tape unit dialog with its picture, and the
# keyboard simulation dialog.
target_sources(tarvik_ui PRIVATE
  ${CMAKE_SOURCE_DIR}/src/shell/confirm_box.cpp
  ${CMAKE_SOURCE_DIR}/src/shell/settings_dialog.cpp
  ${CMAKE_SOURCE_DIR}/src/storage/tape_dialog.cpp
  ${CMAKE_SOURCE_DIR}/src/storage/tape_picture.cpp
  ${CMAKE_SOURCE_DIR}/src/input/key_sim_dialog.cpp)
