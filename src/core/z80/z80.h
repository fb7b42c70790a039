// Z80 processor (NMOS): the register record, the execution loop that runs whole instructions
// against a budget of clock cycles, interrupt requests (maskable in modes 0, 1 and 2, and the
// non-maskable one), HALT, the refresh register and the trap opcode ED FE. Every opcode runs
// as the chip runs it, the undocumented ones and flag bits 5 and 3 included.
//
// Functions: z80_reset, z80_execute, z80_step, z80_budget_left, z80_interrupt,
// z80_flags_written, and the bus accesses z80_read, z80_write, z80_in, z80_out, z80_trap.
//
// Time: z80_execute returns the budget left, <= 0, so a call ran `budget - result` cycles and
// its overrun (`-result`) belongs to the next call's budget; z80_step runs one instruction and
// returns its cycles; z80_interrupt returns the cycles the acceptance took (0: not accepted).
// A caller that adds these up has the processor's exact time.
//
// The processor is a template over its bus. A system derives its processor record from
// Z80Cpu, adding what its bus needs (memory pages, a pointer to the system), and gives the
// derived type five static functions, which the processor calls in line:
//   static uint8_t read(const C& z, uint16_t address);      // every opcode, operand, data read
//   static void write(C& z, uint16_t address, uint8_t value);  // every data and stack write
//   static uint8_t in(C& z, uint16_t port);                  // IN (BC, or A * 256 + n)
//   static void out(C& z, uint16_t port, uint8_t value);     // OUT (port formed as for IN)
//   static void trap(C& z);                                  // ED FE; PC after the two bytes
// z80_execute<C>, z80_step<C> and z80_interrupt<C> are compiled where z80/processor.h is
// included: the system's one file that instantiates them for its record (the others see this
// header).
//
//   struct FlatCpu : Z80Cpu { static uint8_t read(const FlatCpu&, uint16_t a); ... };
//   z80_reset(z);                            // PC = 0, SP = 0xF000, interrupts off, mode 0
//   int32_t over = -z80_execute(z, 181);     // whole instructions until 181 cycles are used up
#pragma once

#include <cstddef>
#include <cstdint>

// Bits of Z80Cpu::iff. Bits 4 and 6 are always 0; IM1 and IM2 are never set together.
inline constexpr uint8_t IFF1 = 0x01;       // maskable interrupts are accepted
inline constexpr uint8_t IM1 = 0x02;        // interrupt mode 1
inline constexpr uint8_t IM2 = 0x04;        // interrupt mode 2 (neither bit: mode 0)
inline constexpr uint8_t IFF2 = 0x08;       // second flip-flop, copied by LD A,I/R, RETN, RETI
inline constexpr uint8_t EI_PENDING = 0x20; // an EI waits for the end of the next instruction
inline constexpr uint8_t HALTED = 0x80;     // HALT executed, no interrupt request since

// Bits of the flag register F.
inline constexpr uint8_t Z80_FLAG_S = 0x80;  // sign: bit 7 of the result
inline constexpr uint8_t Z80_FLAG_Z = 0x40;  // zero
inline constexpr uint8_t Z80_FLAG_5 = 0x20;  // bit 5: undocumented, mostly bit 5 of a result
inline constexpr uint8_t Z80_FLAG_H = 0x10;  // half carry
inline constexpr uint8_t Z80_FLAG_3 = 0x08;  // bit 3: undocumented, mostly bit 3 of a result
inline constexpr uint8_t Z80_FLAG_PV = 0x04; // parity or overflow
inline constexpr uint8_t Z80_FLAG_N = 0x02;  // subtract
inline constexpr uint8_t Z80_FLAG_C = 0x01;  // carry

// Cycles the chip takes to accept a request (the acknowledge cycle with its wait states, the
// push of PC, in mode 2 the read of the table): Zilog Z80 CPU User Manual, interrupt response.
inline constexpr int32_t kZ80NmiCycles = 11; // non-maskable: 5 + 3 + 3
inline constexpr int32_t kZ80Im0Cycles = 13; // mode 0 with an RST on the bus: 7 + 3 + 3
inline constexpr int32_t kZ80Im1Cycles = 13; // mode 1: 7 + 3 + 3
inline constexpr int32_t kZ80Im2Cycles = 19; // mode 2: 7 + 3 + 3 + 3 + 3

// Vector value of z80_interrupt that requests the non-maskable interrupt.
inline constexpr uint16_t Z80_NMI = 0xFFFD;
// Value of Z80Cpu::pending_vector meaning "no request held" (0xFFFE is also read as none).
inline constexpr uint16_t Z80_NO_VECTOR = 0xFFFF;

// Number of bytes at the head of Z80Cpu that form the processor block of a snapshot.
inline constexpr size_t Z80_SNAPSHOT_BYTES = 27;

// The processor state. Register pairs are readable and writable both as 16-bit values (AF, BC,
// ...) and as bytes (A, F, B, C, ...); each pair is stored low byte first (little-endian host).
struct Z80Cpu {
    union {
        uint16_t AF; // accumulator (high byte) and flags (low byte)
        struct {
            uint8_t F; // flag register: S Z 5 H 3 P/V N C from bit 7 down
            uint8_t A; // accumulator
        };
    };
    union {
        uint16_t BC; // register pair BC
        struct {
            uint8_t C; // low byte of BC
            uint8_t B; // high byte of BC
        };
    };
    union {
        uint16_t DE; // register pair DE
        struct {
            uint8_t E; // low byte of DE
            uint8_t D; // high byte of DE
        };
    };
    union {
        uint16_t HL; // register pair HL
        struct {
            uint8_t L; // low byte of HL
            uint8_t H; // high byte of HL
        };
    };
    union {
        uint16_t IX; // index register IX
        struct {
            uint8_t IXl; // low byte of IX
            uint8_t IXh; // high byte of IX
        };
    };
    union {
        uint16_t IY; // index register IY
        struct {
            uint8_t IYl; // low byte of IY
            uint8_t IYh; // high byte of IY
        };
    };
    uint16_t PC;     // program counter
    uint16_t SP;     // stack pointer
    uint16_t AF_alt; // AF', exchanged with AF by EX AF,AF'
    uint16_t BC_alt; // BC', exchanged with BC by EXX
    uint16_t DE_alt; // DE', exchanged with DE by EXX
    uint16_t HL_alt; // HL', exchanged with HL by EXX
    uint8_t iff;     // interrupt and halt state: IFF1, IM1, IM2, IFF2, EI_PENDING, HALTED
    uint8_t I;       // interrupt vector register (high byte of the mode 2 table)
    uint8_t R;       // refresh register: low 7 bits count opcode fetches, bit 7 kept
    // --- end of the snapshot block (Z80_SNAPSHOT_BYTES) ---
    uint16_t WZ; // internal address latch (MEMPTR); shows in flag bits 5 and 3
                 // after BIT n,(HL); 0 after loading a snapshot
    uint8_t Q;   // F as the last instruction left it if it changed F, else 0;
                 // SCF and CCF take bits 5 and 3 from it
    // While z80_execute runs, R and Q are kept in the three fields below and are up to date
    // only when it returns (and when it calls z80_interrupt at the end of an EI delay).
    uint8_t r_base;          // R when fetches was 0 (bit 7 as it stays)
    uint32_t fetches;        // opcode fetches counted since the call began
    int64_t flags_clock;     // fetches (high 32 bits) and budget when the last instruction
                             // that wrote F ended; fetches 0xFFFFFFFF: none since the call
                             // began
    int32_t cycles;          // budget left in the current z80_execute call
    int32_t ei_saved_cycles; // budget left when an EI started its one-instruction delay
    int32_t ld_air_mark;     // the budget right after the last LD A,I / LD A,R of this call
    uint16_t pending_vector; // request held for the end of an EI delay; Z80_NO_VECTOR = none
    uint8_t auto_clear;      // non-zero: accepting pending_vector's request clears it
    bool stepping;           // within z80_step: an EI ends the call with its delay running
    bool delayed_request;    // a maskable request came while a stepped EI's delay ran; it is
                             // accepted when the delay ends
    uint16_t delayed_vector; // that request's vector
};

static_assert(offsetof(Z80Cpu, F) == 0 && offsetof(Z80Cpu, A) == 1);
static_assert(offsetof(Z80Cpu, C) == 2 && offsetof(Z80Cpu, B) == 3);
static_assert(offsetof(Z80Cpu, E) == 4 && offsetof(Z80Cpu, D) == 5);
static_assert(offsetof(Z80Cpu, L) == 6 && offsetof(Z80Cpu, H) == 7);
static_assert(offsetof(Z80Cpu, IX) == 8 && offsetof(Z80Cpu, IY) == 10);
static_assert(offsetof(Z80Cpu, PC) == 12 && offsetof(Z80Cpu, SP) == 14);
static_assert(offsetof(Z80Cpu, AF_alt) == 16 && offsetof(Z80Cpu, BC_alt) == 18);
static_assert(offsetof(Z80Cpu, DE_alt) == 20 && offsetof(Z80Cpu, HL_alt) == 22);
static_assert(offsetof(Z80Cpu, iff) == 24 && offsetof(Z80Cpu, I) == 25);
static_assert(offsetof(Z80Cpu, R) == 26 && offsetof(Z80Cpu, WZ) >= Z80_SNAPSHOT_BYTES);

// Puts the registers in their power-on state, with no budget left; auto_clear keeps its value
// (and a derived record's bus fields theirs).
void z80_reset(Z80Cpu& z);

// Runs whole instructions until the budget is used up (cycles <= 0) and returns what is left,
// which is <= 0 and above minus the cost of the last instruction: the call ran budget - result
// cycles. A budget <= 0 runs nothing. The instruction after EI always runs in the same call
// (and when the call begins in a stepped EI's delay, its first instruction ends that delay);
// a HALT runs the chip's NOPs (4 cycles and one R count each) to the end of the budget. A
// request accepted at the end of an EI delay inside the call is charged to the budget.
template <class C>
int32_t z80_execute(C& z, int32_t budget);

// Runs exactly one instruction and returns the cycles it took (> 0): the debugger's step. A
// halted processor runs one of its 4-cycle NOPs. An EI ends the step with its delay running
// (EI_PENDING set, IFF1 clear until the next instruction is done); the next step or call runs
// that instruction, then accepts a request held meanwhile, whose cycles it counts too.
template <class C>
int32_t z80_step(C& z);

// The budget left in the current z80_execute call, a parked EI delay's budget counted: how far
// the call has got. Up to date whenever the processor calls the bus's in or out (after the
// cost of the instruction doing the access), and when a trap runs.
inline int32_t z80_budget_left(const Z80Cpu& z)
{
    return z.cycles + ((z.iff & EI_PENDING) ? z.ei_saved_cycles - 1 : 0);
}

// Requests an interrupt: Z80_NMI for the non-maskable one, any other value a maskable one
// whose low byte is the byte the device puts on the data bus. Releases a HALT in any case.
// Returns the cycles the acceptance took: kZ80NmiCycles, kZ80Im0Cycles, kZ80Im1Cycles or
// kZ80Im2Cycles, or 0 when the request is masked (dropped) or held by a stepped EI's delay.
// Called between calls of z80_execute / z80_step: the caller charges the cycles.
template <class C>
int32_t z80_interrupt(C& z, uint16_t vector);

// The instruction just charged (its cycles and fetches taken off) wrote F: Q = F after it.
// Every instruction counts at least one opcode fetch, so the count of fetches at this point
// tells an SCF or CCF, and the end of the call, whether the instruction right before wrote F.
// The pages call it, and a trap that runs a routine's instructions natively.
inline void z80_flags_written(Z80Cpu& z)
{
    z.flags_clock = int64_t(uint64_t(z.fetches) << 32) + z.cycles; // as z80_ops::clock_of
}

// The bus as the processor sees it: C's own functions.
template <class C>
inline uint8_t z80_read(const C& z, uint16_t address)
{
    return C::read(z, address);
}

template <class C>
inline void z80_write(C& z, uint16_t address, uint8_t value)
{
    C::write(z, address, value);
}

template <class C>
inline uint8_t z80_in(C& z, uint16_t port)
{
    return C::in(z, port);
}

template <class C>
inline void z80_out(C& z, uint16_t port, uint8_t value)
{
    C::out(z, port, value);
}

template <class C>
inline void z80_trap(C& z)
{
    C::trap(z);
}
