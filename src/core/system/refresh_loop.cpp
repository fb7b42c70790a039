// The ROM's screen refresh loop, run natively by its trap.
#include "system/refresh_loop.h"

#include <cstring>

#include "z80/tables.h"
#include "z80/z80.h"

namespace {

constexpr uint8_t kTrapBytes[2] = {0xED, 0xFE};
constexpr int32_t kTrapCycles = 8;      // what the processor charged for ED FE
constexpr uint32_t kTrapFetches = 2;    // ... and the opcode fetches it counted
constexpr uint8_t kAddressPort = 0x8F;  // EF9345 register select
constexpr uint8_t kDataPort = 0xCF;     // EF9345 data

// The loop's instructions, with the cycles and opcode fetches each one costs.
constexpr int32_t kLdCycles = 7;        // LD A,n
constexpr int32_t kOutCycles = 11;      // OUT (n),A
constexpr int32_t kInCycles = 11;       // IN A,(n)
constexpr int32_t kOrCycles = 4;        // OR A
constexpr int32_t kJpCycles = 10;       // JP M,nn, taken or not
constexpr int32_t kOutiCycles = 16;     // OUTI (two fetches: ED A3)
constexpr int32_t kDjnzTaken = 13;
constexpr int32_t kDjnzOut = 8;
constexpr int32_t kPollTurnCycles = kJpCycles + kInCycles + kOrCycles;   // one turn of the poll
constexpr uint32_t kPollTurnFetches = 3;

constexpr uint16_t kOr = 0x0117;
constexpr uint16_t kJp = 0x0118;
constexpr uint16_t kLdR2 = 0x011B;
constexpr uint16_t kOutR2 = 0x011D;
constexpr uint16_t kOutiR2 = 0x011F;
constexpr uint16_t kLdR1 = 0x0121;
constexpr uint16_t kOutR1 = 0x0123;
constexpr uint16_t kOutiR1 = 0x0125;
constexpr uint16_t kDjnz = 0x0127;
constexpr uint16_t kLdStatus = 0x0111;
constexpr uint16_t kOutStatus = 0x0113;
constexpr uint16_t kLoopEnd = 0x0129;

constexpr uint8_t kSelectStatus = 0x20;
constexpr uint8_t kSelectR2 = 0x22;
constexpr uint8_t kSelectR1Execute = 0x29;

void out_n(Z80Cpu& z, uint8_t n)
{
    port_out(uint16_t(z.A << 8 | n), z.A);
    z.WZ = uint16_t(z.A << 8 | ((n + 1) & 0xFF));
}

void in_n(Z80Cpu& z, uint8_t n)
{
    const uint16_t port = uint16_t(z.A << 8 | n);
    z.A = port_in(port);
    z.WZ = uint16_t(port + 1);
}

// OUTI with its flags (the block output's: from B, the byte and L after the step).
void outi(Z80Cpu& z)
{
    z.B = uint8_t(z.B - 1);
    const uint8_t v = mem_read(z.HL);
    z.HL = uint16_t(z.HL + 1);
    port_out(z.BC, v);
    z.WZ = uint16_t(z.BC + 1);
    const unsigned k = v + unsigned(z.L);
    z.F = uint8_t(flags_sz53[z.B] | ((v & 0x80) ? Z80_FLAG_N : 0) |
                  (k > 0xFF ? Z80_FLAG_H | Z80_FLAG_C : 0) | (flags_szp[(k & 7) ^ z.B] & Z80_FLAG_PV));
}

} // namespace

bool refresh_loop_patch(uint8_t* image)
{
    uint8_t* loop = image + kRefreshLoopStart;
    uint8_t* poll = image + kRefreshPoll;
    const size_t before = kRefreshPoll - kRefreshLoopStart;
    const size_t after = before + sizeof kTrapBytes;
    const bool rest_same =
        std::memcmp(loop, kRefreshLoopBytes, before) == 0 &&
        std::memcmp(loop + after, kRefreshLoopBytes + after, sizeof kRefreshLoopBytes - after) == 0;
    if (!rest_same)
        return false;
    if (std::memcmp(poll, kTrapBytes, sizeof kTrapBytes) == 0)
        return true;
    if (std::memcmp(poll, kRefreshLoopBytes + before, sizeof kTrapBytes) != 0)
        return false;
    std::memcpy(poll, kTrapBytes, sizeof kTrapBytes);
    return true;
}

void refresh_loop_trap(Z80Cpu& z)
{
    // The trap stands for IN A,(CFh): 11 cycles and one fetch where ED FE counted 8 and two.
    z.cycles -= kInCycles - kTrapCycles;
    z.fetches -= kTrapFetches - 1;
    in_n(z, kDataPort);

    // Each instruction: its work, its cost, then a stop when the budget is used up, PC on the
    // instruction that follows. The processor checks its budget the same way between
    // instructions.
    uint16_t pc = kOr;
    auto done = [&](int32_t cycles, uint32_t fetches, uint16_t next) {
        z.cycles -= cycles;
        z.fetches += fetches;
        pc = next;
        return z.cycles <= 0;
    };
    while (z.cycles > 0) {
        // 0117 OR A
        z.F = flags_sz53p[z.A];
        z.flags_pc = kJp;   // F written: Q = F if the loop stops here
        if (done(kOrCycles, 1, kJp))
            break;
        // 0118 JP M,0115h
        if (z.F & Z80_FLAG_S) {
            // The chip is busy. Its countdown moves only between z80_execute calls, so every
            // poll of this call reads the same status with the same A: the whole turns of the
            // poll (JP, IN, OR) that the budget leaves room for are counted at once, then the
            // last, partial turn runs as the processor would run it.
            const int32_t turns = (z.cycles - 1) / kPollTurnCycles;
            z.cycles -= turns * kPollTurnCycles;
            z.fetches += kPollTurnFetches * uint32_t(turns);
            z.WZ = kRefreshPoll;   // the partial turn's JP sets WZ after the whole turns' INs
            if (done(kJpCycles, 1, kRefreshPoll))
                break;
            // 0115 IN A,(CFh)
            in_n(z, kDataPort);
            if (done(kInCycles, 1, kOr))
                break;
            continue;
        }
        z.WZ = kRefreshPoll;
        if (done(kJpCycles, 1, kLdR2))
            break;
        // 011B LD A,22h; 011D OUT (8Fh),A; 011F OUTI
        z.A = kSelectR2;
        if (done(kLdCycles, 1, kOutR2))
            break;
        out_n(z, kAddressPort);
        if (done(kOutCycles, 1, kOutiR2))
            break;
        outi(z);
        z.flags_pc = kLdR1;
        if (done(kOutiCycles, 2, kLdR1))
            break;
        // 0121 LD A,29h; 0123 OUT (8Fh),A; 0125 OUTI
        z.A = kSelectR1Execute;
        if (done(kLdCycles, 1, kOutR1))
            break;
        out_n(z, kAddressPort);
        if (done(kOutCycles, 1, kOutiR1))
            break;
        outi(z);
        z.flags_pc = kDjnz;
        if (done(kOutiCycles, 2, kDjnz))
            break;
        // 0127 DJNZ 0111h
        z.B = uint8_t(z.B - 1);
        if (z.B == 0) {
            done(kDjnzOut, 1, kLoopEnd);
            break;   // the loop is over: the processor goes on
        }
        z.WZ = kLdStatus;
        if (done(kDjnzTaken, 1, kLdStatus))
            break;
        // 0111 LD A,20h; 0113 OUT (8Fh),A; 0115 IN A,(CFh)
        z.A = kSelectStatus;
        if (done(kLdCycles, 1, kOutStatus))
            break;
        out_n(z, kAddressPort);
        if (done(kOutCycles, 1, kRefreshPoll))
            break;
        in_n(z, kDataPort);
        if (done(kInCycles, 1, kOr))
            break;
    }
    z.PC = pc;
}
