# A BASIC listing into memory: entered by the ROM's line editor, and typed, side by side.
add_executable(bench_listing ${CMAKE_CURRENT_SOURCE_DIR}/listing_bench.cpp)
target_link_libraries(bench_listing PRIVATE tarvik_core tarvik_test_machine)
add_dependencies(benchmarks bench_listing)
