# The desktop's pacing at real time: its emulation loop against an SDL audio device, 60 s.
if(TARGET tarvik_ui)
  add_executable(bench_pacing ${CMAKE_CURRENT_LIST_DIR}/pacing_bench.cpp)
  target_link_libraries(bench_pacing PRIVATE tarvik_ui tarvik_test_machine)
  add_dependencies(benchmarks bench_pacing)
endif()
