# The whole machine under the debugger's checked runs, beside a free run.
add_executable(bench_debugger ${CMAKE_CURRENT_SOURCE_DIR}/debugger_bench.cpp)
target_link_libraries(bench_debugger PRIVATE tarvik_core tarvik_test_machine)
add_dependencies(benchmarks bench_debugger)
