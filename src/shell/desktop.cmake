# The desktop program: Qt windows and dialogs, SDL audio and joysticks, over tarvik_core.
set(TARVIK_SRC ${CMAKE_SOURCE_DIR}/src)
target_sources(tarvik_ui PRIVATE
  ${TARVIK_SRC}/host/screen_view.cpp
  ${TARVIK_SRC}/host/sound_sdl.cpp
  ${TARVIK_SRC}/input/joystick_sdl.cpp
  ${TARVIK_SRC}/input/pc_keys_qt.cpp
  ${TARVIK_SRC}/storage/file_dialog.cpp
  ${TARVIK_SRC}/shell/about_box.cpp
  ${TARVIK_SRC}/shell/help_window.cpp
  ${TARVIK_SRC}/shell/main_window.cpp
  ${TARVIK_SRC}/shell/ui_actions.cpp
  ${CMAKE_SOURCE_DIR}/resources/tarvik.qrc)
target_include_directories(tarvik_ui PUBLIC ${TARVIK_SRC})

add_executable(tarvik ${TARVIK_SRC}/shell/tarvik_main.cpp)
target_link_libraries(tarvik PRIVATE tarvik_ui)
install(TARGETS tarvik RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/resources/tarvik.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/tarvik.svg DESTINATION share/icons/hicolor/scalable/apps)
