# The rewind ring on MABOOL: its memory for 60 s, and its cost beside the ring off.
add_executable(bench_rewind ${CMAKE_CURRENT_SOURCE_DIR}/rewind_bench.cpp)
target_link_libraries(bench_rewind PRIVATE tarvik_core tarvik_test_machine)
add_dependencies(benchmarks bench_rewind)
