# bench_z80 SHARED_DIR [CYCLES]: speed of the processor, in emulated MHz, running ZEXDOC.
add_executable(bench_z80 ${CMAKE_CURRENT_LIST_DIR}/z80_bench.cpp ${CMAKE_SOURCE_DIR}/tests/core/z80/cpm_shim.cpp)
target_include_directories(bench_z80 PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_z80 PRIVATE tarvik_z80)
add_dependencies(benchmarks bench_z80)
