# The debugger window.
target_sources(tarvik_ui PRIVATE ${CMAKE_SOURCE_DIR}/src/debugger/debugger_window.cpp)
