# The sound tape: reading a recording, and the ROM reading it instruction by instruction.
add_executable(bench_sound_tape ${CMAKE_CURRENT_SOURCE_DIR}/sound_tape_bench.cpp)
target_link_libraries(bench_sound_tape PRIVATE tarvik_core tarvik_test_machine)
add_dependencies(benchmarks bench_sound_tape)
