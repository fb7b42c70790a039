// bench_z80 SHARED_DIR [CYCLES]: runs the first CYCLES clock cycles (default 10 billion) of
// the ZEXDOC exerciser on the processor with a flat 64 KB memory and prints the speed in
// emulated MHz (clock cycles per host second).
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/z80/cpm_shim.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_z80 SHARED_DIR [CYCLES]\n");
        return 2;
    }
    uint64_t limit = 10'000'000'000ULL;
    if (argc == 3) {
        char* end = nullptr;
        limit = std::strtoull(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || limit == 0) {
            std::fprintf(stderr, "bench_z80: CYCLES must be a positive number, not \"%s\"\n",
                         argv[2]);
            return 2;
        }
    }
    const std::string path = std::string(argv[1]) + "/z80-tests/zexdoc.com";
    static CpmCpu z{};
    std::string error;
    if (!cpm_load(z, path.c_str(), error)) {
        std::fprintf(stderr, "bench_z80: %s\n", error.c_str());
        return 1;
    }
    cpm.echo = false;
    const auto start = std::chrono::steady_clock::now();
    const uint64_t cycles = cpm_run(z, limit);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("bench_z80: %" PRIu64 " cycles of ZEXDOC in %.2f s: %.0f emulated MHz\n", cycles,
                seconds, seconds > 0 ? double(cycles) / seconds / 1e6 : 0.0);
    return 0;
}
