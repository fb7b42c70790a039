# The processor with and without the debugger's checks: a free run, a run one instruction at a
# time with the execute breakpoints checked, and a run through a checking bus with a watchpoint.
add_executable(bench_watch ${CMAKE_CURRENT_SOURCE_DIR}/watch_bench.cpp)
target_link_libraries(bench_watch PRIVATE tarvik_core tarvik_test_machine)
add_dependencies(benchmarks bench_watch)
