// BASIC's relinking of the program's lines, its loop run natively.
#include "system/relink_loop.h"

#include <cstring>

#include "machine/machine.h"
#include "z80/tables.h"
#include "z80/z80.h"

namespace {

constexpr uint8_t kTrapBytes[2] = {0xED, 0xFE};
constexpr int32_t kTrapCycles = 8;   // what the processor charged for ED FE
constexpr uint32_t kTrapFetches = 2; // ... and the opcode fetches it counted

// The loop's instructions, by address.
constexpr uint16_t kLdAHl = 0x232F;
constexpr uint16_t kIncLink = 0x2330;
constexpr uint16_t kOrHl = 0x2331;
constexpr uint16_t kJpEnd = 0x2332;
constexpr uint16_t kIncNumber1 = 0x2335;
constexpr uint16_t kIncNumber2 = 0x2336;
constexpr uint16_t kIncNumber3 = 0x2337;
constexpr uint16_t kLdByte = 0x2338;
constexpr uint16_t kIncByte = 0x2339;
constexpr uint16_t kCp = 0x233A;
constexpr uint16_t kJrNumber = 0x233C;
constexpr uint16_t kOrA = 0x233E;
constexpr uint16_t kJrByte = 0x233F;
constexpr uint16_t kExDeHl = 0x2341;
constexpr uint16_t kLdLow = 0x2342;
constexpr uint16_t kIncLow = 0x2343;
constexpr uint16_t kLdHigh = 0x2344;
constexpr uint16_t kJrHead = 0x2345;
constexpr uint16_t kMainLoop = 0x2299; // where the loop ends

constexpr uint8_t kNumberToken = 0x0E;

// F after CP n.
uint8_t compare_flags(uint8_t a, uint8_t n)
{
    const uint8_t r = uint8_t(a - n);
    uint8_t f = uint8_t((flags_sz53[r] & ~0x28) | (n & 0x28) | Z80_FLAG_N);
    if (((a ^ n ^ r) & 0x10) != 0)
        f |= Z80_FLAG_H;
    if (((a ^ n) & (a ^ r) & 0x80) != 0)
        f |= Z80_FLAG_PV;
    if (a < n)
        f |= Z80_FLAG_C;
    return f;
}

} // namespace

bool relink_loop_patch(uint8_t* image)
{
    if (std::memcmp(image + kRelinkLoop, kRelinkLoopBytes, sizeof kRelinkLoopBytes) != 0)
        return false;
    std::memcpy(image + kCp, kTrapBytes, sizeof kTrapBytes);
    return true;
}

void relink_loop_unpatch(uint8_t* image)
{
    const int at = kCp - kRelinkLoop;
    if (std::memcmp(image + kCp, kTrapBytes, sizeof kTrapBytes) == 0 &&
        std::memcmp(image + kRelinkLoop, kRelinkLoopBytes, at) == 0)
        std::memcpy(image + kCp, kRelinkLoopBytes + at, sizeof kTrapBytes);
}

void relink_loop_trap(Vg5000Cpu& z)
{
    // The trap stands for CP 0Eh: 7 cycles and one fetch where ED FE counted 8 and two. Then
    // each instruction as the processor runs it: a stop first when the budget is used up (PC
    // on that instruction, which the processor then runs itself; at 233Ah the trap again),
    // else its cost and its work.
    z.cycles += kTrapCycles - 7;
    z.fetches -= kTrapFetches - 1;
    z.F = compare_flags(z.A, kNumberToken);
    z80_flags_written(z);
    uint16_t pc = kJrNumber;
    auto spend = [&](int32_t cycles) {
        z.cycles -= cycles;
        z.fetches += 1;
    };
    while (z.cycles > 0 && pc != kMainLoop) {
        switch (pc) {
        case kRelinkLoop: // LD H,D
            spend(4);
            z.H = z.D;
            pc = kRelinkLoop + 1;
            break;
        case kRelinkLoop + 1: // LD L,E
            spend(4);
            z.L = z.E;
            pc = kLdAHl;
            break;
        case kLdAHl: // LD A,(HL)
            spend(7);
            z.A = z80_read(z, z.HL);
            pc = kIncLink;
            break;
        case kOrHl: // OR (HL)
            spend(7);
            z.A = uint8_t(z.A | z80_read(z, z.HL));
            z.F = flags_sz53p[z.A];
            z80_flags_written(z);
            pc = kJpEnd;
            break;
        case kJpEnd: // JP Z,2299h: a zero link is the program's end
            spend(10);
            z.WZ = kMainLoop;
            pc = (z.F & Z80_FLAG_Z) != 0 ? kMainLoop : kIncNumber1;
            break;
        case kIncLink:
        case kIncNumber1:
        case kIncNumber2:
        case kIncNumber3:
        case kIncByte:
        case kIncLow: // INC HL
            spend(6);
            z.HL = uint16_t(z.HL + 1);
            pc = pc == kIncLink ? kOrHl : pc == kIncByte ? kCp : pc == kIncLow ? kLdHigh : pc + 1;
            break;
        case kLdByte: // LD A,(HL)
            spend(7);
            z.A = z80_read(z, z.HL);
            pc = kIncByte;
            break;
        case kCp: // CP 0Eh
            spend(7);
            z.F = compare_flags(z.A, kNumberToken);
            z80_flags_written(z);
            pc = kJrNumber;
            break;
        case kJrNumber: // JR Z,2336h: a line number's two bytes are skipped
            if ((z.F & Z80_FLAG_Z) != 0) {
                spend(12);
                z.WZ = kIncNumber2;
                pc = kIncNumber2;
            } else {
                spend(7);
                pc = kOrA;
            }
            break;
        case kOrA: // OR A
            spend(4);
            z.F = flags_sz53p[z.A];
            z80_flags_written(z);
            pc = kJrByte;
            break;
        case kJrByte: // JR NZ,2338h: up to the line's zero
            if ((z.F & Z80_FLAG_Z) == 0) {
                spend(12);
                z.WZ = kLdByte;
                pc = kLdByte;
            } else {
                spend(7);
                pc = kExDeHl;
            }
            break;
        case kExDeHl: { // EX DE,HL
            spend(4);
            const uint16_t next = z.HL;
            z.HL = z.DE;
            z.DE = next;
            pc = kLdLow;
            break;
        }
        case kLdLow: // LD (HL),E
            spend(7);
            z80_write(z, z.HL, z.E);
            pc = kIncLow;
            break;
        case kLdHigh: // LD (HL),D
            spend(7);
            z80_write(z, z.HL, z.D);
            pc = kJrHead;
            break;
        default: // kJrHead: JR 232Dh
            spend(12);
            z.WZ = kRelinkLoop;
            pc = kRelinkLoop;
            break;
        }
    }
    z.PC = pc;
}
