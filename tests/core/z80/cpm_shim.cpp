// The CP/M shim: memory layout, the BDOS traps and the run loop.
#include "core/z80/cpm_shim.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "z80/processor.h"

CpmShim cpm;

namespace {

constexpr uint16_t kLoadAddress = 0x0100;
constexpr uint16_t kBdosEntry = 0x0005; // CALL 5: JP to the BDOS below
constexpr uint16_t kBdos = 0xFE00;      // ED FE, RET; its address is also the top of memory
constexpr uint16_t kBdosTrap = kBdos + 2;
constexpr uint16_t kEndTrap = 0x0002; // after ED FE at 0x0000 (warm boot = end)
constexpr int32_t kSlice = 1000000;   // cycles per z80_execute call

void print(char c)
{
    cpm.output.push_back(c);
    if (cpm.echo) {
        std::fputc(c, stdout);
        if (c == '\n')
            std::fflush(stdout);
    }
}

void bdos(Z80Cpu& z)
{
    if (z.C == 2) {
        print(char(z.E));
    } else if (z.C == 9) {
        // A string that never ends stops after one pass over memory.
        for (uint32_t n = 0, a = z.DE; n < 65536 && cpm.memory[a & 0xFFFF] != '$'; ++n, ++a)
            print(char(cpm.memory[a & 0xFFFF]));
    }
}

} // namespace

void CpmCpu::trap(CpmCpu& z)
{
    if (z.PC == kBdosTrap) {
        bdos(z);
    } else if (z.PC == kEndTrap) {
        cpm.finished = true; // the HALT that follows ends the current slice
    }
}

bool cpm_load(CpmCpu& z, const char* path, std::string& error)
{
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        error = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    static uint8_t image[65536];
    const size_t size = std::fread(image, 1, sizeof image, f);
    const bool read_error = std::ferror(f) != 0;
    std::fclose(f);
    const size_t room = kBdos - kLoadAddress - 0x100; // leave a page of stack below the BDOS
    if (read_error || size == 0 || size > room) {
        error = std::string(path) + (read_error  ? ": read error"
                                     : size == 0 ? ": empty file"
                                                 : ": too large for CP/M memory");
        return false;
    }
    std::memset(cpm.memory, 0, sizeof cpm.memory);
    std::memcpy(cpm.memory + kLoadAddress, image, size);
    const uint8_t page_zero[] = {0xED,
                                 0xFE,
                                 0x76, // end trap, HALT
                                 0x00,
                                 0x00, // IOBYTE, drive
                                 0xC3,
                                 uint8_t(kBdos & 0xFF),
                                 uint8_t(kBdos >> 8)}; // JP BDOS
    std::memcpy(cpm.memory, page_zero, sizeof page_zero);
    const uint8_t bdos_code[] = {0xED, 0xFE, 0xC9}; // trap, RET
    std::memcpy(cpm.memory + kBdos, bdos_code, sizeof bdos_code);
    static_assert(kBdosEntry == 5);

    z80_reset(z);
    z.PC = kLoadAddress;
    z.SP = kBdos;
    cpm.finished = false;
    cpm.output.clear();
    return true;
}

uint64_t cpm_run(CpmCpu& z, uint64_t max_cycles)
{
    uint64_t total = 0;
    while (!cpm.finished && total < max_cycles) {
        const int32_t left = z80_execute(z, kSlice);
        total += uint64_t(kSlice - left);
    }
    return total;
}
