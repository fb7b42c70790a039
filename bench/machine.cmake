# The whole machine headless: processor, scheduler and row rendering on the BASIC ROM.
add_executable(bench_machine ${CMAKE_CURRENT_SOURCE_DIR}/machine_bench.cpp)
target_link_libraries(bench_machine PRIVATE tarvik_core tarvik_test_machine)
add_dependencies(benchmarks bench_machine)
