// bench_watch [SECONDS]: speed of the processor on a busy loop of machine code (block copies,
// arithmetic, calls, memory reads and writes) run three ways, side by side:
//   free       z80_execute over the VG5000's pages, as the machine runs with nothing set;
//   stepped    one instruction at a time, the breakpoint list's execute check after each
//              (one execute breakpoint that is never reached);
//   watched    one instruction at a time through a checking bus, with a write watchpoint that
//              is never hit and a conditional execute breakpoint whose condition never holds.
// Each runs SECONDS emulated seconds at 4,000 kHz (default 20) and prints the emulated MHz and
// the factor over real time. The machine's devices are not run: this is the processor's part.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "debugger/breakpoints.h"
#include "debugger/watching_cpu.h"
#include "machine/machine.h"
#include "z80/processor.h"

namespace {

// The processor with the plain bus, without the machine's ports and traps (the loop uses
// neither).
struct BenchCpu : Vg5000Cpu {
    static uint8_t in(BenchCpu&, uint16_t) { return 0xFF; }
    static void out(BenchCpu&, uint16_t, uint8_t) {}
    static void trap(BenchCpu&) {}
};

constexpr int32_t kKhz = 4000;
constexpr uint16_t kStart = 0x5000;

// loop: LD HL,6000h / LD DE,6100h / LD BC,0040h / LDIR / LD B,20h / inner: LD A,(HL) /
// ADD A,B / LD (HL),A / INC HL / CALL sub / DJNZ inner / JR loop / sub: PUSH BC / POP BC / RET
// clang-format off
constexpr uint8_t kProgram[] = {
    0x21, 0x00, 0x60, 0x11, 0x00, 0x61, 0x01, 0x40, 0x00, 0xED, 0xB0, 0x06, 0x20,
    0x7E, 0x80, 0x77, 0x23, 0xCD, 0x1A, 0x50, 0x10, 0xF7, 0x18, 0xE8,
    0x00, 0x00, 0xC5, 0xC1, 0xC9,
};
// clang-format on

template <class C>
void load(C& z, Machine& m)
{
    m.rom = m.rom_images[0];
    m.ram_top = 0xFFFF;
    machine_map_memory(m, z);
    for (size_t i = 0; i < sizeof kProgram; ++i)
        Vg5000Cpu::write(z, static_cast<uint16_t>(kStart + i), kProgram[i]);
    z.PC = kStart;
    z.SP = 0x7000;
    z.pending_vector = Z80_NO_VECTOR;
}

double report(const char* name, int64_t cycles, double seconds)
{
    const double mhz = static_cast<double>(cycles) / seconds / 1e6;
    std::printf("bench_watch: %-8s %6.1f emulated MHz, %6.0f x real time at %d kHz\n", name, mhz,
                mhz * 1000.0 / kKhz, kKhz);
    return mhz;
}

} // namespace

template int32_t z80_execute(BenchCpu& z, int32_t budget);
template int32_t z80_step(BenchCpu& z);
template int32_t z80_step(WatchingCpu& z);

int main(int argc, char** argv)
{
    const double emulated = argc > 1 ? std::atof(argv[1]) : 20.0;
    if (emulated <= 0) {
        std::fprintf(stderr, "usage: bench_watch [SECONDS]\n");
        return 2;
    }
    const int64_t total = static_cast<int64_t>(emulated * kKhz * 1000.0);
    using clock = std::chrono::steady_clock;

    {
        auto m = std::make_unique<Machine>();
        BenchCpu z{};
        load(z, *m);
        const auto start = clock::now();
        int64_t done = 0;
        while (done < total)
            done += 181 - z80_execute(z, 181); // one audio sample's worth at a time
        report("free", done, std::chrono::duration<double>(clock::now() - start).count());
    }
    {
        auto m = std::make_unique<Machine>();
        BenchCpu z{};
        load(z, *m);
        BreakpointList list;
        breakpoints_read("exec 0x4000\n", nullptr, list);
        const auto start = clock::now();
        int64_t done = 0;
        int64_t stops = 0;
        while (done < total) {
            done += z80_step(z);
            stops += breakpoints_check_execute(list, z, nullptr, nullptr) >= 0;
        }
        report("stepped", done, std::chrono::duration<double>(clock::now() - start).count());
        if (stops != 0)
            return 1;
    }
    {
        auto m = std::make_unique<Machine>();
        WatchingCpu z{};
        load(z, *m);
        BreakpointList list;
        breakpoints_read("write 0x4800\nexec 0x500D if A == 0x1FF\n", nullptr, list);
        z.list = &list;
        const auto start = clock::now();
        int64_t done = 0;
        int64_t stops = 0;
        while (done < total) {
            const uint16_t pc = z.PC;
            done += z80_step(z);
            if (z.noted.count != 0)
                stops += breakpoints_check_accesses(list, z.noted, z, pc, nullptr, nullptr) >= 0;
            stops += breakpoints_check_execute(list, z, nullptr, nullptr) >= 0;
        }
        report("watched", done, std::chrono::duration<double>(clock::now() - start).count());
        if (stops != 0)
            return 1;
    }
    return 0;
}
