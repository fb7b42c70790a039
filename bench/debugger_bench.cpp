// Speed of the whole machine under the debugger's checked runs, side by side with a free run:
// BASIC 1.1 idling at its prompt for SECONDS emulated seconds at 4,000 kHz,
//   free       run_cycles in calls of the checked runs' length, nothing set;
//   execute    a checked run (one instruction at a time) with an execute breakpoint never
//              reached;
//   watched    a checked run through the checking bus with a write watchpoint over the ROM,
//              which nothing writes.
// argv[1]: the shared data directory (its roms/ holds vg5k11.bin); argv[2]: SECONDS (20).
// Target: above 100 x real time with the watchpoint set.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "debugger/debugger.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "support/test_machine.h"
#include "system/debugger_commands.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/vg5000.h"

namespace {

using Clock = std::chrono::steady_clock;

// BASIC booted: three seconds from a hard reset.
void boot()
{
    debugger_close(vg5000, "0", "0", "0");
    vg5000.debugger.breakpoints = BreakpointList{};
    vg5000.config.rom_version = 1;
    hard_reset(vg5000);
    for (int i = 0; i < 3 * 4000000 / kDebuggerRunChunk; ++i)
        run_cycles(vg5000, kDebuggerRunChunk);
}

double report(const char* name, int64_t cycles, Clock::time_point start)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double factor = static_cast<double>(cycles) / seconds / 4000000.0;
    std::printf("bench_debugger: %-8s %7.0f x real time at 4000 kHz\n", name, factor);
    return factor;
}

// A checked run of `cycles` with the breakpoint list given; false if it stopped.
bool checked(const char* breakpoints, int64_t cycles, const char* name)
{
    debugger_open(vg5000);
    if (!debugger_set_breakpoints(vg5000, breakpoints))
        return false;
    debugger_continue(vg5000);
    const auto start = Clock::now();
    const int64_t run = debugger_run(vg5000, cycles);
    report(name, run, start);
    const bool stopped = !vg5000.debugger.checked_run;
    debugger_stop(vg5000);
    debugger_close(vg5000, "0", "0", "0");
    return !stopped;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_debugger SHARED_DIR [SECONDS]\n");
        return 2;
    }
    const std::string shared = argv[1];
    const double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    const RomLoadReport roms = rom_load_images(vg5000, (shared + "/roms").c_str());
    if (!roms.usable[1]) {
        std::fprintf(stderr, "bench_debugger: %s\n", roms.message.c_str());
        return 1;
    }
    vg5000.config.cpu_khz = 4000;
    const int64_t cycles = static_cast<int64_t>(seconds * 4000000.0);

    boot();
    {
        const auto start = Clock::now();
        int64_t run = 0;
        while (run < cycles)
            run += run_cycles(vg5000, kDebuggerRunChunk);
        report("free", run, start);
    }
    boot();
    if (!checked("exec 0x0000\n", cycles, "execute"))
        return 1;
    boot();
    if (!checked("write 0x0000..0x3FFF\n", cycles, "watched"))
        return 1;
    return 0;
}
