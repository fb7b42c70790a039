// The ROM's screen refresh loop, run natively by its trap.
#include "system/refresh_loop.h"

#include <algorithm>
#include <cstring>

#include "ef9345/ef9345.h"
#include "machine/machine.h"
#include "system/ports.h"
#include "system/vg5000.h"

#include "z80/tables.h"
#include "z80/z80.h"

namespace {

constexpr uint8_t kTrapBytes[2] = {0xED, 0xFE};
constexpr int32_t kTrapCycles = 8;     // what the processor charged for ED FE
constexpr uint32_t kTrapFetches = 2;   // ... and the opcode fetches it counted
constexpr uint8_t kAddressPort = 0x8F; // EF9345 register select
constexpr uint8_t kDataPort = 0xCF;    // EF9345 data

// The loop's instructions, with the cycles and opcode fetches each one costs.
constexpr int32_t kLdCycles = 7;    // LD A,n
constexpr int32_t kOutCycles = 11;  // OUT (n),A
constexpr int32_t kInCycles = 11;   // IN A,(n)
constexpr int32_t kOrCycles = 4;    // OR A
constexpr int32_t kJpCycles = 10;   // JP M,nn, taken or not
constexpr int32_t kOutiCycles = 16; // OUTI (two fetches: ED A3)
constexpr int32_t kDjnzTaken = 13;
constexpr int32_t kDjnzOut = 8;
constexpr int32_t kPollTurnCycles = kJpCycles + kInCycles + kOrCycles; // one turn of the poll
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

void out_n(Vg5000& m, uint8_t n)
{
    Vg5000Cpu& z = m.cpu;
    port_out(m, uint16_t(z.A << 8 | n), z.A);
    z.WZ = uint16_t(z.A << 8 | ((n + 1) & 0xFF));
}

void in_n(Vg5000& m, uint8_t n)
{
    Vg5000Cpu& z = m.cpu;
    const uint16_t port = uint16_t(z.A << 8 | n);
    z.A = port_in(m, port);
    z.WZ = uint16_t(port + 1);
}

// OUTI with its flags (the block output's: from B, the byte and L after the step).
// The values are worked on in locals: BC read back as a word right after B was stored as a
// byte would stall the host's store forwarding.
void outi(Vg5000& m)
{
    Vg5000Cpu& z = m.cpu;
    const uint8_t b = uint8_t(z.B - 1);
    const uint16_t bc = uint16_t(b << 8 | z.C);
    const uint16_t hl = z.HL;
    const uint8_t v = Vg5000Cpu::read(z, hl);
    z.B = b;
    z.HL = uint16_t(hl + 1);
    port_out(m, bc, v);
    z.WZ = uint16_t(bc + 1);
    const unsigned k = v + ((hl + 1) & 0xFFu);
    z.F =
        uint8_t(flags_sz53[b] | ((v & 0x80) ? Z80_FLAG_N : 0) |
                (k > 0xFF ? Z80_FLAG_H | Z80_FLAG_C : 0) | (flags_szp[(k & 7) ^ b] & Z80_FLAG_PV));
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

void refresh_loop_trap(Vg5000& m)
{
    Vg5000Cpu& z = m.cpu;
    // The trap stands for IN A,(CFh): 11 cycles and one fetch where ED FE counted 8 and two.
    // As in the processor, an instruction's cost is charged before its work, so that a port
    // access sees how far the call has got (the chip's busy time follows it).
    z.cycles -= kInCycles - kTrapCycles;
    z.fetches -= kTrapFetches - 1;
    in_n(m, kDataPort);

    // Each instruction: its cost, its work, then a stop when the budget is used up, PC on
    // the instruction that follows. The processor checks its budget the same way between
    // instructions. The loop is written out as the ROM has it, instruction for instruction
    // (the two register writes alike): a helper for them measured 15 % slower in typing.
    uint16_t pc = kOr;
    auto spend = [&](int32_t cycles, uint32_t fetches) {
        z.cycles -= cycles;
        z.fetches += fetches;
    };
    auto stop = [&](uint16_t next) {
        pc = next;
        return z.cycles <= 0;
    };
    while (z.cycles > 0) {
        // 0117 OR A
        spend(kOrCycles, 1);
        z.F = flags_sz53p[z.A];
        z80_flags_written(z); // F written: Q = F if the loop stops here
        if (stop(kJp))
            break;
        // 0118 JP M,0115h
        spend(kJpCycles, 1);
        z.WZ = kRefreshPoll;
        if (z.F & Z80_FLAG_S) { // busy: poll again
            // The reads that will find the chip still busy give what the last one gave (the
            // status changes only between z80_execute calls, apart from the countdown): the
            // whole turns of the poll (JP, IN, OR) they take are counted at once, as long as
            // the budget lasts.
            const int32_t still_busy = (m.ef9345.busy - 1) / kPollTurnCycles;
            const int32_t room = (z.cycles - 1) / kPollTurnCycles;
            const int32_t turns = std::max(0, std::min(still_busy, room));
            z.cycles -= turns * kPollTurnCycles;
            z.fetches += kPollTurnFetches * uint32_t(turns);
            if (stop(kRefreshPoll))
                break;
            spend(kInCycles, 1);
            in_n(m, kDataPort);
            if (stop(kOr))
                break;
            continue;
        }
        if (stop(kLdR2))
            break;
        // 011B LD A,22h; 011D OUT (8Fh),A; 011F OUTI
        spend(kLdCycles, 1);
        z.A = kSelectR2;
        if (stop(kOutR2))
            break;
        spend(kOutCycles, 1);
        out_n(m, kAddressPort);
        if (stop(kOutiR2))
            break;
        spend(kOutiCycles, 2);
        outi(m);
        z80_flags_written(z);
        if (stop(kLdR1))
            break;
        // 0121 LD A,29h; 0123 OUT (8Fh),A; 0125 OUTI
        spend(kLdCycles, 1);
        z.A = kSelectR1Execute;
        if (stop(kOutR1))
            break;
        spend(kOutCycles, 1);
        out_n(m, kAddressPort);
        if (stop(kOutiR1))
            break;
        spend(kOutiCycles, 2);
        outi(m);
        z80_flags_written(z);
        if (stop(kDjnz))
            break;
        // 0127 DJNZ 0111h
        z.B = uint8_t(z.B - 1);
        if (z.B == 0) {
            spend(kDjnzOut, 1);
            stop(kLoopEnd);
            break; // the loop is over: the processor goes on
        }
        spend(kDjnzTaken, 1);
        z.WZ = kLdStatus;
        if (stop(kLdStatus))
            break;
        // 0111 LD A,20h; 0113 OUT (8Fh),A; 0115 IN A,(CFh)
        spend(kLdCycles, 1);
        z.A = kSelectStatus;
        if (stop(kOutStatus))
            break;
        spend(kOutCycles, 1);
        out_n(m, kAddressPort);
        if (stop(kRefreshPoll))
            break;
        spend(kInCycles, 1);
        in_n(m, kDataPort);
        if (stop(kOr))
            break;
    }
    z.PC = pc;
}
