# The desktop program's presentation path and fast forward, on Qt's offscreen platform; and the
# helper that writes a default settings file for bench/desktop_cpu.sh.
if(TARGET tarvik_ui)
  add_executable(bench_desktop ${CMAKE_CURRENT_LIST_DIR}/desktop_bench.cpp)
  target_link_libraries(bench_desktop PRIVATE tarvik_ui tarvik_test_machine)
  add_dependencies(benchmarks bench_desktop)
endif()
add_executable(desktop_start_files ${CMAKE_CURRENT_LIST_DIR}/desktop_start_files.cpp)
target_link_libraries(desktop_start_files PRIVATE tarvik_core tarvik_test_machine)
add_dependencies(benchmarks desktop_start_files)
