// Processor tests for what the recorded cases (one instruction on a budget of 1) and the
// exerciser do not reach: the budget loop and its cycle accounting, EI/DI and EI's delay,
// HALT, interrupt entry (and LD A,I / LD A,R right before it), R over many instructions, Q
// across calls, the trap, prefix chains, the ED no-ops, block instructions interrupted between
// calls, and the flag results worth pinning down.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/function_bus_cpu.h"
#include "z80/z80.h"

namespace {

uint8_t ram[65536];
std::vector<std::pair<uint16_t, uint8_t>> port_writes; // (port, value) of each OUT
std::vector<uint16_t> port_reads;                      // port of each IN
uint8_t port_answer = 0xFF;                            // what every IN reads
int memory_writes = 0;
std::vector<uint16_t> trap_pcs; // PC seen by each rom_trap call
std::function<void(Z80Cpu&)> trap_action;

} // namespace

uint8_t mem_read(uint16_t address)
{
    return ram[address];
}

void mem_write(uint16_t address, uint8_t value)
{
    ram[address] = value;
    ++memory_writes;
}

uint8_t port_in(uint16_t port)
{
    port_reads.push_back(port);
    return port_answer;
}

void port_out(uint16_t port, uint8_t value)
{
    port_writes.emplace_back(port, value);
}

void rom_trap(Z80Cpu& z)
{
    trap_pcs.push_back(z.PC);
    if (trap_action)
        trap_action(z);
}

namespace {

class Z80Test : public ::testing::Test {
protected:
    FunctionBusCpu z{};

    void SetUp() override
    {
        std::memset(ram, 0, sizeof ram);
        port_writes.clear();
        port_reads.clear();
        port_answer = 0xFF;
        memory_writes = 0;
        trap_pcs.clear();
        trap_action = nullptr;
        z80_reset(z);
    }

    void load(uint16_t at, std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes)
            ram[at++] = b;
    }

    void load(uint16_t at, const std::vector<uint8_t>& bytes)
    {
        for (uint8_t b : bytes)
            ram[at++] = b;
    }

    int32_t run(int32_t budget) { return z80_execute(z, budget); }

    // The 27-byte snapshot block, to check that nothing else changed.
    std::vector<uint8_t> block() const
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&z);
        return std::vector<uint8_t>(p, p + Z80_SNAPSHOT_BYTES);
    }
};

// ------------------------------------------------------------------------------------------
// Record, reset and the budget loop
// ------------------------------------------------------------------------------------------

TEST_F(Z80Test, ResetStateAndByteLayout)
{
    z.AF = 0x1234;
    z.cycles = 77;
    z.auto_clear = 1;
    z.WZ = 0x1234;
    z.Q = 0x55;
    z.iff = IFF1 | IFF2 | IM2 | HALTED;
    z.PC = 0x4000;
    z80_reset(z);
    EXPECT_EQ(z.PC, 0x0000);
    EXPECT_EQ(z.SP, 0xF000);
    EXPECT_EQ(z.AF, 0);
    EXPECT_EQ(z.iff, 0);
    EXPECT_EQ(z.cycles, 0);
    EXPECT_EQ(z.pending_vector, Z80_NO_VECTOR);
    EXPECT_EQ(z.auto_clear, 1);
    EXPECT_EQ(z.WZ, 0);
    EXPECT_EQ(z.Q, 0);

    // Pairs and bytes share storage, low byte first, as the snapshot block stores them.
    z.BC = 0xB0C0;
    z.HL = 0x4A5B;
    z.IX = 0x1122;
    EXPECT_EQ(z.B, 0xB0);
    EXPECT_EQ(z.C, 0xC0);
    EXPECT_EQ(z.IXh, 0x11);
    const std::vector<uint8_t> b = block();
    EXPECT_EQ(b[2], 0xC0);
    EXPECT_EQ(b[3], 0xB0);
    EXPECT_EQ(b[6], 0x5B);
    EXPECT_EQ(b[7], 0x4A);
    EXPECT_EQ(b[8], 0x22);
    EXPECT_EQ(b[9], 0x11);
}

TEST_F(Z80Test, BudgetAtOrBelowZeroRunsNothing)
{
    load(0, {0x3C}); // INC A
    for (int32_t budget : {0, -5}) {
        const std::vector<uint8_t> before = block();
        EXPECT_EQ(run(budget), budget);
        EXPECT_EQ(block(), before);
    }
}

TEST_F(Z80Test, BudgetOfOneRunsOneInstruction)
{
    EXPECT_EQ(run(1), -3); // NOP
    EXPECT_EQ(z.PC, 0x0001);
    // Whole instructions run until the budget is spent; the overrun is below the last cost.
    load(0x0001, {0x21, 0x34, 0x12}); // LD HL,nn (10)
    z.PC = 0;
    EXPECT_EQ(run(5), -9);
    EXPECT_EQ(z.HL, 0x1234);
    EXPECT_EQ(z.PC, 0x0004);
}

TEST_F(Z80Test, IndexPrefixWithoutIndexUseCostsFourMore)
{
    load(0, {0xDD, 0x00, 0x3C}); // DD NOP: 8 cycles and two opcode fetches, then INC A
    EXPECT_EQ(run(1), 1 - 8);
    EXPECT_EQ(z.PC, 0x0002);
    EXPECT_EQ(z.A, 0);
    EXPECT_EQ(z.R, 2);
}

TEST_F(Z80Test, RunsOfPrefixesCostCyclesAndEndTheCall)
{
    // Every byte costs at least its fetch, so these programs use up the budget like any other.
    struct Row {
        const char* name;
        std::vector<uint8_t> code; // at 0x0100
        int fill;                  // byte filling the whole memory first, or -1
        int32_t last;              // cost of one instruction of the program
    };
    // clang-format off
    const Row rows[] = {
        {"DD JP to itself", {0xDD, 0xC3, 0x00, 0x01}, -1, 14},
        {"FD JR to itself", {0xFD, 0x18, 0xFD}, -1, 16},
        {"DD CALL to itself", {0xDD, 0xCD, 0x00, 0x01}, -1, 21},
        {"memory full of ED", {}, 0xED, 8},
        {"memory full of DD", {}, 0xDD, 4},
    };
    // clang-format on
    for (const Row& r : rows) {
        SetUp();
        if (r.fill >= 0)
            std::memset(ram, r.fill, sizeof ram);
        for (size_t i = 0; i < r.code.size(); ++i)
            ram[0x0100 + i] = r.code[i];
        z.PC = 0x0100;
        for (int call = 0; call < 3; ++call) {
            const int32_t left = run(181);
            EXPECT_LE(left, 0) << r.name;
            EXPECT_GT(left, -r.last) << r.name;
        }
    }
}

// ------------------------------------------------------------------------------------------
// EI, DI and HALT
// ------------------------------------------------------------------------------------------

TEST_F(Z80Test, EiDelaysAcceptanceByOneInstructionAndChargesItOnce)
{
    load(0, {0xFB, 0x00, 0x00}); // EI, NOP, NOP
    z.iff = IM1;
    EXPECT_EQ(run(4), -4); // EI (4) then the NOP (4), though the budget ended with EI
    EXPECT_EQ(z.PC, 0x0002);
    EXPECT_EQ(z.iff & (IFF1 | IFF2 | EI_PENDING), IFF1 | IFF2);

    z80_interrupt(z, 0xFF); // accepted: the delay ended inside the call
    EXPECT_EQ(z.PC, 0x0038);
    EXPECT_EQ(ram[0xF000 - 2], 0x02);
}

TEST_F(Z80Test, EiDelaysAcceptanceEvenWithInterruptsEnabled)
{
    load(0, {0xFB, 0x00});
    z.iff = IFF1 | IFF2;
    EXPECT_EQ(run(4), -4); // the NOP after EI runs too: no request is taken right after EI
    EXPECT_EQ(z.PC, 0x0002);
    EXPECT_EQ(z.iff & (IFF1 | IFF2 | EI_PENDING), IFF1 | IFF2);
}

TEST_F(Z80Test, EiRightAfterEiEndsTheDelay)
{
    // Memory full of EI must not hold the call: the second EI ends the first one's delay.
    load(0, {0xFB, 0xFB, 0x00});
    z.iff = IM1;
    z.pending_vector = 0xFF;
    z.auto_clear = 1;
    EXPECT_EQ(run(4), -4 - kZ80Im1Cycles); // the acceptance is charged to the call
    EXPECT_EQ(z.PC, 0x0038);
    EXPECT_EQ(ram[0xF000 - 2], 0x02);
    EXPECT_EQ(z.pending_vector, Z80_NO_VECTOR);

    SetUp();
    std::memset(ram, 0xFB, sizeof ram);
    const int32_t left = run(181);
    EXPECT_LE(left, 0);
    EXPECT_GT(left, -8);
}

TEST_F(Z80Test, EiThenDiNeverEnablesAndGivesTheBudgetBack)
{
    load(0, {0xFB, 0xF3, 0x00});
    EXPECT_EQ(run(8), 0); // budget before EI minus 8
    EXPECT_EQ(z.PC, 0x0002);
    EXPECT_EQ(z.iff & (IFF1 | IFF2 | EI_PENDING), 0);
    z.PC = 0;
    EXPECT_EQ(run(101), -3); // EI, DI, then 24 NOPs: 101 - 8 - 24 * 4
}

TEST_F(Z80Test, HaltStaysOnItsByteUntilARequest)
{
    load(0x1000, {0x76});
    z.PC = 0x1000;
    z.R = 0x80;
    // HALT (4), then the NOPs the halted chip runs on the same byte: 44 more of 4 cycles
    // each, every one an opcode fetch.
    EXPECT_EQ(run(181), 181 - 4 * 46);
    EXPECT_EQ(z.PC, 0x1000);
    EXPECT_TRUE(z.iff & HALTED);
    EXPECT_EQ(z.R, 0x80 | 46);
    EXPECT_EQ(run(181), 181 - 4 * 46);
    EXPECT_EQ(z.PC, 0x1000);
    EXPECT_EQ(z.R, 0x80 | 92);

    // A request with interrupts disabled still ends the HALT, and pushes nothing.
    const uint16_t sp = z.SP;
    EXPECT_EQ(z80_interrupt(z, 0xFF), 0);
    EXPECT_EQ(z.PC, 0x1001);
    EXPECT_FALSE(z.iff & HALTED);
    EXPECT_EQ(z.SP, sp);
    EXPECT_EQ(memory_writes, 0);
}

TEST_F(Z80Test, HaltRightAfterEiWaitsWithInterruptsEnabled)
{
    load(0, {0xFB, 0x76});
    z.iff = IM1;
    EXPECT_EQ(run(100), 0); // EI 4, HALT 4, 23 NOPs
    EXPECT_EQ(z.PC, 0x0001);
    EXPECT_EQ(z.iff & (IFF1 | HALTED | EI_PENDING), IFF1 | HALTED);
    z80_interrupt(z, 0xFF);
    EXPECT_EQ(z.PC, 0x0038);
    EXPECT_EQ(ram[0xF000 - 2], 0x02); // resumes after the HALT
}

TEST_F(Z80Test, IndexedHaltStopsOnThe76Byte)
{
    load(0x0200, {0xDD, 0x76, 0x3C});
    z.PC = 0x0200;
    z.iff = IFF1 | IFF2 | IM1;
    EXPECT_EQ(run(50), 50 - 8 - 4 * 11);
    EXPECT_EQ(z.PC, 0x0201);
    z80_interrupt(z, 0xFF);
    EXPECT_EQ(z.PC, 0x0038);
    EXPECT_EQ(ram[uint16_t(z.SP)], 0x02); // return address 0x0202: the byte after 0x76
    EXPECT_EQ(ram[uint16_t(z.SP + 1)], 0x02);
}

// ------------------------------------------------------------------------------------------
// Exact steps
// ------------------------------------------------------------------------------------------

TEST_F(Z80Test, StepRunsExactlyOneInstruction)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> code; // at 0x0100, the rest of memory NOPs
        int32_t cycles;
        uint16_t pc;     // after the step
        uint8_t fetches; // opcode fetches counted in R
    };
    // clang-format off
    const Row rows[] = {
        {"NOP", {0x00}, 4, 0x0101, 1},
        {"LD HL,nn", {0x21, 0x34, 0x12}, 10, 0x0103, 1},
        {"LD IX,nn", {0xDD, 0x21, 0x34, 0x12}, 14, 0x0104, 2},
        {"CALL nn", {0xCD, 0x00, 0x20}, 17, 0x2000, 1},
        {"LDIR, one byte of two", {0xED, 0xB0}, 21, 0x0100, 2},
        {"EI, alone", {0xFB, 0x00}, 4, 0x0101, 1},
        {"DD EI, alone", {0xDD, 0xFB, 0x00}, 8, 0x0102, 2},
        {"HALT", {0x76}, 4, 0x0100, 1},
    };
    // clang-format on
    for (const Row& r : rows) {
        SetUp();
        load(0x0100, r.code);
        z.PC = 0x0100;
        z.BC = 2;
        EXPECT_EQ(z80_step(z), r.cycles) << r.name;
        EXPECT_EQ(z.PC, r.pc) << r.name;
        EXPECT_EQ(z.R, r.fetches) << r.name;
    }
    // Halted (the last row): each step is one NOP of 4 cycles, PC held, R counting.
    EXPECT_EQ(z80_step(z), 4);
    EXPECT_EQ(z80_step(z), 4);
    EXPECT_EQ(z.PC, 0x0100);
    EXPECT_EQ(z.R, 3);
}

TEST_F(Z80Test, SteppedEiHoldsARequestUntilTheNextInstructionIsDone)
{
    struct Row {
        const char* name;
        uint8_t next;    // the instruction after EI
        bool execute;    // it runs in a z80_execute call of 100, not a step
        uint16_t vector; // requested between EI and it
        int32_t at_once; // cycles z80_interrupt returns
        int32_t then;    // cycles of the step (of the call) that runs it
        uint16_t pc;     // after that
    };
    // clang-format off
    const Row rows[] = {
        {"NOP, stepped", 0x00, false, 0xFF, 0, 4 + 13, 0x0038},
        {"NOP, in a call", 0x00, true, 0xFF, 0, 4 + 13 + 21 * 4, 0x0038 + 21},
        {"DI: dropped", 0xF3, false, 0xFF, 0, 4, 0x0102},
        {"non-maskable: at once", 0x00, false, Z80_NMI, 11, 4, 0x0067},
    };
    // clang-format on
    for (const Row& r : rows) {
        SetUp();
        load(0x0100, {0xFB, r.next});
        z.PC = 0x0100;
        z.iff = IM1;
        EXPECT_EQ(z80_step(z), 4) << r.name;
        EXPECT_EQ(z.iff & (IFF1 | IFF2 | EI_PENDING), IFF2 | EI_PENDING) << r.name;
        EXPECT_EQ(z80_interrupt(z, r.vector), r.at_once) << r.name;
        const int32_t then = r.execute ? 100 - run(100) : z80_step(z);
        EXPECT_EQ(then, r.then) << r.name;
        EXPECT_EQ(z.PC, r.pc) << r.name;
        EXPECT_FALSE(z.iff & EI_PENDING) << r.name;
        if (r.vector != Z80_NMI && r.next == 0x00) {
            EXPECT_EQ(ram[0xEFFE], 0x02) << r.name; // entered after the instruction after EI
        }
    }
    // The request DI dropped does not come back at the next EI.
    SetUp();
    load(0x0100, {0xFB, 0xF3, 0xFB, 0x00});
    z.PC = 0x0100;
    EXPECT_EQ(z80_step(z), 4);
    EXPECT_EQ(z80_interrupt(z, 0xFF), 0);
    EXPECT_EQ(z80_step(z), 4);
    EXPECT_EQ(z80_step(z), 4);
    EXPECT_EQ(z80_step(z), 4);
    EXPECT_EQ(z.SP, 0xF000);
}

TEST_F(Z80Test, StepsAddUpToOneCallOfTheirCycles)
{
    // Stepping a program and running it in one call of the cycles the steps took end in the
    // same processor state, the HALT's NOPs, EI's delay, Q and R included.
    // clang-format off
    const std::vector<uint8_t> program = {
        0x31, 0x00, 0x80,       // LD SP,8000h
        0x21, 0x00, 0x20,       // LD HL,2000h
        0x11, 0x00, 0x30,       // LD DE,3000h
        0x01, 0x05, 0x00,       // LD BC,5
        0xED, 0xB0,             // LDIR
        0xFB,                   // EI
        0xED, 0x5F,             // LD A,R
        0x37, 0x3F,             // SCF, CCF
        0x06, 0x03,             // LD B,3
        0xDD, 0x23, 0x10, 0xFC, // INC IX, DJNZ back to it
        0xE5, 0xF1,             // PUSH HL, POP AF
        0xF3, 0x76,             // DI, HALT
    };
    // clang-format on
    load(0x0100, program);
    z.PC = 0x0100;
    int32_t cycles = 0;
    for (int i = 0; i < 30; ++i)
        cycles += z80_step(z);
    const std::vector<uint8_t> stepped = block();
    const uint16_t wz = z.WZ;
    const uint8_t q = z.Q;
    ASSERT_TRUE(z.iff & HALTED);

    SetUp();
    load(0x0100, program);
    z.PC = 0x0100;
    EXPECT_EQ(run(cycles), 0);
    EXPECT_EQ(block(), stepped);
    EXPECT_EQ(z.WZ, wz);
    EXPECT_EQ(z.Q, q);
}

// ------------------------------------------------------------------------------------------
// Interrupt entry
// ------------------------------------------------------------------------------------------

TEST_F(Z80Test, MaskedRequestIsDropped)
{
    z.PC = 0x1234;
    EXPECT_EQ(z80_interrupt(z, 0xFF), 0);
    EXPECT_EQ(z.PC, 0x1234);
    EXPECT_EQ(z.SP, 0xF000);
    EXPECT_EQ(memory_writes, 0);
}

TEST_F(Z80Test, NmiKeepsIff2AndRetnRestoresIt)
{
    load(0x0066, {0xED, 0x45}); // RETN
    z.iff = IFF1 | IFF2 | IM1;
    z.PC = 0x4321;
    z80_interrupt(z, Z80_NMI);
    EXPECT_EQ(z.PC, 0x0066);
    EXPECT_EQ(z.iff & (IFF1 | IFF2), IFF2);
    z80_interrupt(z, 0xFF); // masked inside the handler
    EXPECT_EQ(z.PC, 0x0066);
    EXPECT_EQ(run(1), 1 - 14);
    EXPECT_EQ(z.PC, 0x4321);
    EXPECT_EQ(z.iff & (IFF1 | IFF2), IFF1 | IFF2);
}

TEST_F(Z80Test, NmiIsAcceptedWithInterruptsDisabled)
{
    z.PC = 0x0100;
    z80_interrupt(z, Z80_NMI);
    EXPECT_EQ(z.PC, 0x0066);
    EXPECT_EQ(z.iff & (IFF1 | IFF2), 0);
}

TEST_F(Z80Test, InterruptModesAndTheirCycles)
{
    // The entry and the cycles of each mode, from a running and from a halted processor: a
    // HALT at 0xABCC is left first, so both push 0xABCD, and it adds no cycles (the halted
    // chip's NOPs were counted as they ran).
    struct Row {
        uint8_t mode_bits;
        uint16_t vector;
        uint16_t entry;
        int32_t cycles; // the chip's documented acceptance time
        uint8_t iff;    // IFF1 and IFF2 after
    };
    // clang-format off
    const Row rows[] = {
        {0, 0xFF, 0x0038, 13, 0},        // mode 0: RST 38h on the bus
        {0, 0xD7, 0x0010, 13, 0},        // mode 0: RST 10h
        {0, 0xC7, 0x0000, 13, 0},        // mode 0: RST 00h
        {IM1, 0xD7, 0x0038, 13, 0},      // mode 1 ignores the data byte
        {IM2, 0xFF, 0x5634, 19, 0},      // mode 2: table at I * 256 + byte, wrapping to 0x1300
        {IM1, Z80_NMI, 0x0066, 11, IFF2}, // non-maskable: IFF2 keeps IFF1's state
    };
    // clang-format on
    for (const Row& r : rows) {
        for (bool halted : {false, true}) {
            SetUp();
            ram[0x12FF] = 0x34;
            ram[0x1300] = 0x56;
            ram[0xABCC] = 0x76;
            z.I = 0x12;
            z.PC = 0xABCD;
            z.iff = uint8_t(IFF1 | IFF2 | r.mode_bits);
            if (halted) {
                z.PC = 0xABCC;
                EXPECT_EQ(run(20), 0); // HALT and 4 NOPs
                ASSERT_TRUE(z.iff & HALTED);
            }
            EXPECT_EQ(z80_interrupt(z, r.vector), r.cycles) << "vector " << r.vector;
            EXPECT_EQ(z.PC, r.entry) << "vector " << r.vector;
            EXPECT_EQ(z.iff & (IFF1 | IFF2 | IM1 | IM2 | HALTED), r.mode_bits | r.iff);
            EXPECT_EQ(z.SP, 0xEFFE);
            EXPECT_EQ(ram[0xEFFE], 0xCD);
            EXPECT_EQ(ram[0xEFFF], 0xAB);
        }
    }
}

TEST_F(Z80Test, PushAtTheBottomOfMemoryWraps)
{
    z.SP = 0x0001;
    z.PC = 0x1234;
    z.iff = IFF1 | IFF2;
    z80_interrupt(z, 0xFF);
    EXPECT_EQ(ram[0x0000], 0x12);
    EXPECT_EQ(ram[0xFFFF], 0x34);
    EXPECT_EQ(z.SP, 0xFFFF);
}

TEST_F(Z80Test, AcceptingAnInterruptCountsOneFetchAndLeavesTheBudgetToTheCaller)
{
    z.iff = IFF1 | IFF2 | IM1;
    z.cycles = 123;
    z.R = 0xFF;
    z80_interrupt(z, 0xFF);
    EXPECT_EQ(z.cycles, 123);
    EXPECT_EQ(z.R, 0x80); // the low 7 bits count, bit 7 stays
    EXPECT_EQ(z.WZ, 0x0038);
}

TEST_F(Z80Test, RequestRightAfterLdAIOrLdARClearsPV)
{
    // LD A,I and LD A,R copy IFF2 into P/V; a maskable request accepted right after them
    // leaves P/V clear instead.
    struct Row {
        const char* name;
        std::vector<uint8_t> code;  // at 0x0100
        std::vector<int32_t> calls; // the budgets of the calls before the request
        uint16_t vector;
        bool pv;
    };
    // clang-format off
    const Row rows[] = {
        {"LD A,R, request", {0xED, 0x5F, 0x00}, {1}, 0xFF, false},
        {"LD A,I, request", {0xED, 0x57, 0x00}, {1}, 0xFF, false},
        {"LD A,R, NOP, request", {0xED, 0x5F, 0x00}, {10}, 0xFF, true},
        {"LD A,R, NOP in the next call, request", {0xED, 0x5F, 0x00}, {1, 1}, 0xFF, true},
        {"LD A,R, non-maskable request", {0xED, 0x5F, 0x00}, {1}, Z80_NMI, true},
        {"EI, LD A,R, request at the end of the delay", {0xFB, 0xED, 0x5F, 0x00}, {1}, 0xFF, false},
    };
    // clang-format on
    for (const Row& r : rows) {
        SetUp();
        load(0x0100, r.code);
        z.PC = 0x0100;
        z.iff = IFF1 | IFF2 | IM1;
        for (int32_t budget : r.calls)
            run(budget);
        EXPECT_TRUE(z.F & Z80_FLAG_PV) << r.name;
        z80_interrupt(z, r.vector);
        EXPECT_EQ(z.SP, 0xEFFE) << r.name; // accepted
        EXPECT_EQ((z.F & Z80_FLAG_PV) != 0, r.pv) << r.name;
    }
}

TEST_F(Z80Test, PendingRequestIsTakenAtTheEndOfTheEiDelay)
{
    load(0, {0xFB, 0x00});
    z.iff = IM1;
    z.pending_vector = 0xFF;
    z.auto_clear = 1;
    run(8);
    EXPECT_EQ(z.pending_vector, Z80_NO_VECTOR);
    EXPECT_EQ(z.SP, 0xEFFE);
    EXPECT_EQ(ram[0xEFFE], 0x02); // entered after the NOP that followed EI
    EXPECT_EQ(z.PC, 0x0038);

    SetUp();
    load(0, {0xFB, 0x00});
    z.pending_vector = 0xFFFE; // read as "none"
    run(8);
    EXPECT_EQ(z.SP, 0xF000);
}

// ------------------------------------------------------------------------------------------
// Refresh register, Q, the trap, prefixes and the ED no-ops
// ------------------------------------------------------------------------------------------

TEST_F(Z80Test, RCountsEveryOpcodeFetchAndKeepsBit7)
{
    // NOP (1 fetch), DD NOP (2), CB RLC B (2), DD CB d RLC (IX+d) (2), LDIR of 2 bytes (2 a
    // step), LD A,R (2): 13 fetches in all, counted in the low 7 bits from 0x7A, bit 7 kept.
    load(0, {0x00, 0xDD, 0x00, 0xCB, 0x00, 0xDD, 0xCB, 0x00, 0x06, 0xED, 0xB0, 0xED, 0x5F, 0x76});
    z.IX = 0x4000;
    z.HL = 0x5000;
    z.DE = 0x6000;
    z.BC = 2;
    z.R = 0xFA;
    z.iff = IFF2;
    run(1000);
    EXPECT_EQ(z.A, 0x80 | ((0x7A + 13) & 0x7F));
    EXPECT_EQ(z.F, 0x84 | (z.A & 0x28)); // S, bits 5 and 3 of A, and P/V from IFF2

    // LD R,A sets all 8 bits; the count goes on from there.
    SetUp();
    load(0, {0x3E, 0x7F, 0xED, 0x4F, 0x00, 0xED, 0x5F, 0x76}); // LD A,7Fh; LD R,A; NOP; LD A,R
    z.R = 0x80;
    run(100);
    EXPECT_EQ(z.A, 0x02); // 0x7F + 3 in 7 bits, bit 7 from A
}

TEST_F(Z80Test, ScfAndCcfTakeBits5And3FromQAcrossCalls)
{
    // Bits 5 and 3 of SCF/CCF come from A alone after an instruction that wrote F, and from
    // A | F after one that did not (POP AF, a load); Q survives the end of a call.
    struct Row {
        const char* name;
        std::vector<uint8_t> code; // the instruction before, then SCF or CCF at 0x0101+
        uint8_t f_after;
    };
    // clang-format off
    const Row rows[] = {
        {"OR A, SCF", {0xB7, 0x37}, 0x45},           // A = 0: F = 0x44 from OR A
        {"POP AF, SCF", {0xF1, 0x37}, 0x29},         // F = 0x28 popped
        {"POP AF, CCF", {0xF1, 0x3F}, 0x29},
        {"POP AF, LD B,B, DD SCF", {0xF1, 0x40, 0xDD, 0x37}, 0x29},
        {"POP AF, OR A, DD SCF", {0xF1, 0xB7, 0xDD, 0x37}, 0x01},
    };
    // clang-format on
    for (const Row& r : rows) {
        SetUp();
        load(0x0100, r.code);
        ram[0x8000] = 0x28; // F popped
        ram[0x8001] = 0x01; // A popped: A = 0x01 (OR A gives F = 0x00)
        z.SP = 0x8000;
        z.PC = 0x0100;
        while (z.PC < 0x0100 + r.code.size())
            run(1); // one instruction a call
        EXPECT_EQ(z.F, r.f_after) << r.name;
    }
}

TEST_F(Z80Test, QIsClearedByALoopBackToWhereTheFlagsWereWritten)
{
    // INC A, then JR to itself: the call ends on the JR's address, which is also where INC A
    // ended, but the last instruction (the JR) did not write F.
    load(0x0100, {0x3C, 0x18, 0xFE});
    z.PC = 0x0100;
    z.A = 0x7F; // INC A: F = S H P/V
    run(4 + 12 * 3);
    EXPECT_EQ(z.PC, 0x0101);
    EXPECT_NE(z.F, 0);
    EXPECT_EQ(z.Q, 0);
}

TEST_F(Z80Test, TrapCallsRomTrapAfterItsTwoBytesAsAnEdNoOp)
{
    load(0x3AA9, {0xED, 0xFE, 0x3C});
    z.PC = 0x3AA9;
    EXPECT_EQ(run(1), 1 - 8); // the trap costs what the chip's ED FE costs
    ASSERT_EQ(trap_pcs.size(), 1u);
    EXPECT_EQ(trap_pcs[0], 0x3AAB);
    EXPECT_EQ(z.PC, 0x3AAB);
    run(1);
    EXPECT_EQ(z.A, 1);

    // The trap may move PC and change registers; execution goes on from there.
    SetUp();
    load(0x3AA9, {0xED, 0xFE});
    load(0x5000, {0x3C});
    z.PC = 0x3AA9;
    trap_action = [](Z80Cpu& t) {
        t.A = 0x40;
        t.PC = 0x5000;
    };
    run(9);
    EXPECT_EQ(z.A, 0x41);
    EXPECT_EQ(z.PC, 0x5001);
}

TEST_F(Z80Test, PrefixChainsKeepTheLastPrefix)
{
    load(0, {0xDD, 0xFD, 0x21, 0x34, 0x12});
    EXPECT_EQ(run(1), 1 - 4); // the DD alone
    EXPECT_EQ(z.PC, 0x0001);
    EXPECT_EQ(run(1), 1 - 14);
    EXPECT_EQ(z.IY, 0x1234);
    EXPECT_EQ(z.IX, 0x0000);
    EXPECT_EQ(z.PC, 0x0005);
    EXPECT_EQ(z.R, 3);

    SetUp();
    load(0, {0xFD, 0xFD, 0xDD, 0x23});
    EXPECT_EQ(run(18), 0);
    EXPECT_EQ(z.IX, 0x0001);
    EXPECT_EQ(z.IY, 0x0000);
}

TEST_F(Z80Test, IndexPrefixOnOtherOpcodesRunsThemUnchanged)
{
    load(0, {0xDD, 0x01, 0x34, 0x12, 0xDD, 0xEB, 0x00});
    z.HL = 0x1111;
    z.DE = 0x2222;
    z.IX = 0x3333;
    EXPECT_EQ(run(22), 0); // LD BC,nn 4 + 10, EX DE,HL 4 + 4
    EXPECT_EQ(z.BC, 0x1234);
    EXPECT_EQ(z.DE, 0x1111); // DE swapped with HL, not with IX
    EXPECT_EQ(z.HL, 0x2222);
    EXPECT_EQ(z.IX, 0x3333);
    EXPECT_EQ(z.PC, 0x0006);

    // A taken condition adds its extra cycles there too.
    struct Row {
        uint8_t f;
        int32_t cost;
        uint16_t pc;
    };
    for (const Row& r : {Row{0x00, 16, 0x0007}, Row{Z80_FLAG_Z, 11, 0x0003}}) {
        SetUp();
        load(0, {0xDD, 0x20, 0x04}); // JR NZ,+4 under DD
        z.F = r.f;
        EXPECT_EQ(1 - run(1), r.cost);
        EXPECT_EQ(z.PC, r.pc);
    }
}

TEST_F(Z80Test, IndexPrefixBeforeEdIsAFourCycleNoOp)
{
    load(0, {0xDD, 0xED, 0x44}); // DD alone, then NEG
    z.A = 1;
    EXPECT_EQ(run(1), 1 - 4);
    EXPECT_EQ(z.PC, 0x0001);
    EXPECT_EQ(run(1), 1 - 8);
    EXPECT_EQ(z.A, 0xFF);
    EXPECT_EQ(z.PC, 0x0003);
}

TEST_F(Z80Test, EdCodesWithoutAnInstructionAreEightCycleNoOps)
{
    const std::vector<std::vector<uint8_t>> codes = {{0xED, 0x00}, {0xED, 0x3F}, {0xED, 0x77},
                                                     {0xED, 0x7F}, {0xED, 0xA4}, {0xED, 0xBF},
                                                     {0xED, 0xC0}, {0xED, 0xED}, {0xED, 0xFF}};
    for (const auto& code : codes) {
        SetUp();
        for (size_t i = 0; i < code.size(); ++i)
            ram[0x0100 + i] = code[i];
        z.PC = 0x0100;
        z.AF = 0x1234;
        z.BC = 0x5678;
        z.IX = z.IY = 0x0010;
        std::vector<uint8_t> before = block();
        EXPECT_EQ(run(1), 1 - 8) << int(code[1]);
        std::vector<uint8_t> after = block();
        EXPECT_EQ(z.PC, 0x0102) << int(code[1]);
        EXPECT_EQ(z.R, 2) << int(code[1]);
        after[12] = before[12]; // PC
        after[13] = before[13];
        after[26] = before[26]; // R
        EXPECT_EQ(after, before) << int(code[1]);
        EXPECT_EQ(memory_writes, 0);
        EXPECT_TRUE(port_writes.empty());
        EXPECT_TRUE(port_reads.empty());
    }
}

TEST_F(Z80Test, EdDuplicatesRunAsTheirRow)
{
    // NEG in every 4 / C column, RETN in every 5 / D column, IM in the 6 / E columns, IN F,(C)
    // and OUT (C),0.
    for (uint8_t op : {0x4C, 0x54, 0x5C, 0x64, 0x6C, 0x74, 0x7C}) {
        SetUp();
        load(0, {0xED, op});
        z.A = 0x01;
        EXPECT_EQ(run(1), 1 - 8) << int(op);
        EXPECT_EQ(z.A, 0xFF) << int(op);
    }
    for (uint8_t op : {0x55, 0x5D, 0x65, 0x6D, 0x75, 0x7D}) {
        SetUp();
        load(0, {0xED, op});
        z.SP = 0x8000;
        ram[0x8000] = 0x34;
        ram[0x8001] = 0x12;
        z.iff = IFF2;
        EXPECT_EQ(run(1), 1 - 14) << int(op);
        EXPECT_EQ(z.PC, 0x1234) << int(op);
        EXPECT_EQ(z.iff & (IFF1 | IFF2), IFF1 | IFF2) << int(op);
    }
    const std::pair<uint8_t, uint8_t> modes[] = {
        {0x4E, 0}, {0x66, 0}, {0x6E, 0}, {0x76, IM1}, {0x7E, IM2}};
    for (const auto& [op, mode] : modes) {
        SetUp();
        load(0, {0xED, op});
        z.iff = IM2;
        EXPECT_EQ(run(1), 1 - 8) << int(op);
        EXPECT_EQ(z.iff & (IM1 | IM2), mode) << int(op);
    }
    SetUp();
    load(0, {0xED, 0x71});
    z.BC = 0x1234;
    EXPECT_EQ(run(1), 1 - 12);
    ASSERT_EQ(port_writes.size(), 1u);
    EXPECT_EQ(port_writes[0], std::make_pair(uint16_t(0x1234), uint8_t(0x00)));
}

// ------------------------------------------------------------------------------------------
// Cycles of conditional instructions
// ------------------------------------------------------------------------------------------

TEST_F(Z80Test, ConditionalInstructionsChargeTheirExtraWhenTaken)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> code;
        uint8_t f;
        uint8_t b;
        int32_t cost;
        uint16_t pc;
    };
    // clang-format off
    const Row rows[] = {
        {"JR NZ taken", {0x20, 0x10}, 0x00, 0, 12, 0x0112},
        {"JR NZ not taken", {0x20, 0x10}, Z80_FLAG_Z, 0, 7, 0x0102},
        {"JR C back", {0x38, 0xFE}, Z80_FLAG_C, 0, 12, 0x0100},
        {"DJNZ to zero", {0x10, 0x10}, 0x00, 1, 8, 0x0102},
        {"DJNZ taken", {0x10, 0x10}, 0x00, 2, 13, 0x0112},
        {"CALL PE taken", {0xEC, 0x00, 0x20}, Z80_FLAG_PV, 0, 17, 0x2000},
        {"CALL PE not taken", {0xEC, 0x00, 0x20}, 0x00, 0, 10, 0x0103},
        {"RET M taken", {0xF8}, Z80_FLAG_S, 0, 11, 0x3456},
        {"RET M not taken", {0xF8}, 0x00, 0, 5, 0x0101},
        {"JP P taken", {0xF2, 0x00, 0x20}, 0x00, 0, 10, 0x2000},
        {"JP P not taken", {0xF2, 0x00, 0x20}, Z80_FLAG_S, 0, 10, 0x0103},
    };
    // clang-format on
    for (const Row& r : rows) {
        SetUp();
        for (size_t i = 0; i < r.code.size(); ++i)
            ram[0x0100 + i] = r.code[i];
        ram[0x8000] = 0x56;
        ram[0x8001] = 0x34;
        z.SP = 0x8000;
        z.PC = 0x0100;
        z.F = r.f;
        z.B = r.b;
        EXPECT_EQ(1 - run(1), r.cost) << r.name;
        EXPECT_EQ(z.PC, r.pc) << r.name;
    }
}

// ------------------------------------------------------------------------------------------
// Flag results
// ------------------------------------------------------------------------------------------

TEST_F(Z80Test, FlagResults)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> code;
        uint16_t af, bc, de, hl; // before
        uint16_t af_after, bc_after, hl_after;
    };
    // clang-format off
    const Row rows[] = {
        {"ADD A,B overflow", {0x80}, 0x7F00, 0x0100, 0, 0, 0x8094, 0x0100, 0},
        {"SUB B overflow", {0x90}, 0x8000, 0x0100, 0, 0, 0x7F3E, 0x0100, 0},
        {"CP B", {0xB8}, 0x0000, 0x0100, 0, 0, 0x0093, 0x0100, 0},
        {"INC A wraps, C kept", {0x3C}, 0xFF01, 0, 0, 0, 0x0051, 0, 0},
        {"DEC A to 7F", {0x3D}, 0x8000, 0, 0, 0, 0x7F3E, 0, 0},
        {"ADD then DAA", {0x80, 0x27}, 0x1900, 0x2800, 0, 0, 0x4704, 0x2800, 0},
        {"SCF after HALT: 5 and 3 of F", {0x37}, 0x00FF, 0, 0, 0, 0x00ED, 0, 0},
        {"CCF", {0x3F}, 0x0001, 0, 0, 0, 0x0010, 0, 0},
        {"CPL", {0x2F}, 0x5A00, 0, 0, 0, 0xA532, 0, 0},
        {"RLCA", {0x07}, 0x81C4, 0, 0, 0, 0x03C5, 0, 0},
        {"ADD HL,DE", {0x19}, 0x00FF, 0, 0x0001, 0x0FFF, 0x00D4, 0, 0x1000},
        {"ADC HL,DE to zero", {0xED, 0x5A}, 0x0001, 0, 0x0000, 0xFFFF, 0x0051, 0, 0x0000},
        {"SBC HL,DE below zero", {0xED, 0x52}, 0x0000, 0, 0x0001, 0x0000, 0x00BB, 0, 0xFFFF},
        {"SBC HL,DE overflow", {0xED, 0x52}, 0x0000, 0, 0x0001, 0x8000, 0x003E, 0, 0x7FFF},
        {"BIT 7,A set", {0xCB, 0x7F}, 0x8001, 0, 0, 0, 0x8091, 0, 0},
        {"BIT 3,A: 5 and 3 of A", {0xCB, 0x5F}, 0x2800, 0, 0, 0, 0x2838, 0, 0},
        {"BIT 0,(HL): 5 and 3 of WZ", {0x2A, 0x00, 0x28, 0xCB, 0x46}, 0x0000, 0, 0, 0, 0x007C, 0, 0x0034},
        {"BIT 7,A clear", {0xCB, 0x7F}, 0x0000, 0, 0, 0, 0x0054, 0, 0},
        {"SLL B", {0xCB, 0x30}, 0x0000, 0x8000, 0, 0, 0x0001, 0x0100, 0},
        {"SRA B", {0xCB, 0x28}, 0x0000, 0x8100, 0, 0, 0x0085, 0xC000, 0},
        {"CP B: 5 and 3 of B", {0xB8}, 0x0000, 0x2800, 0, 0, 0x00BB, 0x2800, 0},
        {"RL B out to carry", {0xCB, 0x10}, 0x0000, 0x8000, 0, 0, 0x0045, 0x0000, 0},
        {"RL B in from carry", {0xCB, 0x10}, 0x0001, 0x4000, 0, 0, 0x0084, 0x8100, 0},
        {"NEG of 80", {0xED, 0x44}, 0x8000, 0, 0, 0, 0x8087, 0, 0},
        {"NEG of 0", {0xED, 0x44}, 0x0000, 0, 0, 0, 0x0042, 0, 0},
        {"SUB A", {0x97}, 0x5500, 0, 0, 0, 0x0042, 0, 0},
        {"XOR A", {0xAF}, 0x55FF, 0, 0, 0, 0x0044, 0, 0},
        {"SBC A,A with carry", {0x9F}, 0x5501, 0, 0, 0, 0xFFBB, 0, 0},
        {"SBC A,A without carry", {0x9F}, 0x5500, 0, 0, 0, 0x0042, 0, 0},
        {"AND A", {0xA7}, 0x0300, 0, 0, 0, 0x0314, 0, 0},
        {"OR A", {0xB7}, 0x80FF, 0, 0, 0, 0x8080, 0, 0},
        {"IN F,(C)", {0xED, 0x70}, 0x1201, 0x0010, 0, 0, 0x1245, 0x0010, 0},
        {"LDI: 5 and 3 from A + byte", {0xED, 0xA0}, 0x0600, 0x0002, 0x6000, 0x9000, 0x062C, 0x0001, 0x9001},
        {"CPI: 5 and 3 from A - byte - H", {0xED, 0xA1}, 0x4000, 0x0001, 0, 0x9000, 0x403A, 0x0000, 0x9001},
        {"RLD", {0xED, 0x6F}, 0x1201, 0, 0, 0x9000, 0x1301, 0, 0x9000},
        {"RRD", {0xED, 0x67}, 0x1200, 0, 0, 0x9000, 0x1404, 0, 0x9000},
    };
    // clang-format on
    for (const Row& r : rows) {
        SetUp();
        for (size_t i = 0; i < r.code.size(); ++i)
            ram[0x0100 + i] = r.code[i];
        ram[r.code.size() + 0x0100] = 0x76;
        ram[0x9000] = 0x34;
        ram[0x2800] = 0x34; // read by LD HL,(2800h): WZ becomes 0x2801
        port_answer = 0x00;
        z.PC = 0x0100;
        z.AF = r.af;
        z.BC = r.bc;
        z.DE = r.de;
        z.HL = r.hl;
        run(1000);
        EXPECT_EQ(z.AF, r.af_after) << r.name;
        EXPECT_EQ(z.BC, r.bc_after) << r.name;
        EXPECT_EQ(z.HL, r.hl_after) << r.name;
    }
}

TEST_F(Z80Test, IndexInstructions)
{
    // LD A,(IX-1) with IX = 0 reads 0xFFFF and costs 19.
    load(0, {0xDD, 0x7E, 0xFF});
    ram[0xFFFF] = 0x5A;
    EXPECT_EQ(run(1), 1 - 19);
    EXPECT_EQ(z.A, 0x5A);

    // LD (IY+5),3Eh: displacement first, then the immediate; PC advances by 4.
    SetUp();
    load(0, {0xFD, 0x36, 0x05, 0x3E});
    z.IY = 0x4000;
    EXPECT_EQ(run(1), 1 - 19);
    EXPECT_EQ(ram[0x4005], 0x3E);
    EXPECT_EQ(z.PC, 0x0004);

    // LD H,(IX+0) loads the plain H; LD IXh,B the high byte of IX; LD (IX+2),L stores L.
    SetUp();
    load(0, {0xDD, 0x66, 0x00, 0xDD, 0x60, 0xDD, 0x75, 0x02, 0x76});
    z.IX = 0x5000;
    z.B = 0x77;
    z.L = 0x99;
    ram[0x5000] = 0x42;
    run(100);
    EXPECT_EQ(z.H, 0x42);
    EXPECT_EQ(z.IX, 0x7700);
    EXPECT_EQ(ram[0x7702], 0x99);

    // ADD IX,IX from 0x8000: 0 with carry; S, Z and P/V kept.
    SetUp();
    load(0, {0xDD, 0x29});
    z.IX = 0x8000;
    z.F = 0xC4;
    EXPECT_EQ(run(1), 1 - 15);
    EXPECT_EQ(z.IX, 0x0000);
    EXPECT_EQ(z.F, 0xC5);

    // BIT 0,(IX+2) costs 20 whatever the low bits; SET 3,(IY-2) writes back.
    SetUp();
    load(0, {0xDD, 0xCB, 0x02, 0x46, 0xDD, 0xCB, 0x02, 0x40, 0xFD, 0xCB, 0xFE, 0xDE});
    z.IX = 0x3000;
    z.IY = 0x3002;
    ram[0x3002] = 0x01;
    EXPECT_EQ(run(1), 1 - 20);
    EXPECT_EQ(z.F & Z80_FLAG_Z, 0);
    EXPECT_EQ(run(1), 1 - 20);
    EXPECT_EQ(run(1), 1 - 23);
    EXPECT_EQ(ram[0x3000], 0x08);
    EXPECT_EQ(z.PC, 0x000C);

    // DD CB d op with low bits other than 6: the result also goes to a register (the plain
    // H here); BIT takes bits 5 and 3 from the high byte of IX + d.
    SetUp();
    load(0, {0xDD, 0xCB, 0x01, 0x04, 0xFD, 0xCB, 0xFF, 0xC7, 0xDD, 0xCB, 0x01, 0x7A});
    z.IX = 0x27FF;
    z.IY = 0x5001;
    z.HL = 0x1111;
    ram[0x2800] = 0x81;
    ram[0x5000] = 0x10;
    EXPECT_EQ(run(1), 1 - 23); // RLC (IX+1) -> H
    EXPECT_EQ(ram[0x2800], 0x03);
    EXPECT_EQ(z.H, 0x03);
    EXPECT_EQ(z.IXh, 0x27);
    EXPECT_EQ(z.F, 0x05);
    EXPECT_EQ(run(1), 1 - 23); // SET 0,(IY-1) -> A
    EXPECT_EQ(ram[0x5000], 0x11);
    EXPECT_EQ(z.A, 0x11);
    EXPECT_EQ(run(1), 1 - 20); // BIT 7,(IX+1)
    EXPECT_EQ(z.F, 0x7D);      // Z, H, P/V, C kept; 5 and 3 from 0x28

    // EX (SP),IY
    SetUp();
    load(0, {0xFD, 0xE3});
    z.SP = 0x8000;
    z.IY = 0xBEEF;
    ram[0x8000] = 0x34;
    ram[0x8001] = 0x12;
    EXPECT_EQ(run(1), 1 - 23);
    EXPECT_EQ(z.IY, 0x1234);
    EXPECT_EQ(ram[0x8000], 0xEF);
    EXPECT_EQ(ram[0x8001], 0xBE);
}

// ------------------------------------------------------------------------------------------
// Block instructions
// ------------------------------------------------------------------------------------------

TEST_F(Z80Test, LdirOfOneByteCostsSixteen)
{
    load(0, {0xED, 0xB0});
    z.HL = 0x4000;
    z.DE = 0x5000;
    z.BC = 1;
    z.F = 0xFF;
    ram[0x4000] = 0xAB;
    EXPECT_EQ(run(1), 1 - 16);
    EXPECT_EQ(ram[0x5000], 0xAB);
    EXPECT_EQ(z.PC, 0x0002);
    EXPECT_EQ(z.F, 0xE9); // S, Z, 5, 3, C kept; H, P/V, N cleared
}

TEST_F(Z80Test, LdirSplitAcrossCallsResumesOnTheEdByte)
{
    load(0x0100, {0xED, 0xB0});
    z.PC = 0x0100;
    z.HL = 0x4000;
    z.DE = 0x5000;
    z.BC = 3;
    ram[0x4000] = 1;
    ram[0x4001] = 2;
    ram[0x4002] = 3;
    EXPECT_EQ(run(30), 30 - 21 - 21);
    EXPECT_EQ(z.BC, 1);
    EXPECT_EQ(z.PC, 0x0100);
    EXPECT_TRUE(z.F & Z80_FLAG_PV);
    EXPECT_EQ(ram[0x5001], 2);
    EXPECT_EQ(ram[0x5002], 0);
    EXPECT_EQ(z.R, 4); // two steps of two fetches

    // An interrupt between the calls returns to the instruction, which then finishes.
    z.iff = IFF1 | IFF2 | IM1;
    z80_interrupt(z, 0xFF);
    EXPECT_EQ(ram[uint16_t(z.SP)], 0x00);
    EXPECT_EQ(ram[uint16_t(z.SP + 1)], 0x01);
    z.PC = 0x0100; // as the handler's RETI would
    EXPECT_EQ(run(16), 0);
    EXPECT_EQ(ram[0x5002], 3);
    EXPECT_EQ(z.BC, 0);
    EXPECT_FALSE(z.F & Z80_FLAG_PV);
    EXPECT_EQ(z.PC, 0x0102);
}

TEST_F(Z80Test, RepeatingBlockInstructions)
{
    // CPIR finding the byte at the first step.
    load(0, {0xED, 0xB1});
    z.A = 0x42;
    z.HL = 0x4000;
    z.BC = 5;
    ram[0x4000] = 0x42;
    EXPECT_EQ(run(1), 1 - 16);
    EXPECT_EQ(z.F & (Z80_FLAG_Z | Z80_FLAG_PV | Z80_FLAG_N), Z80_FLAG_Z | Z80_FLAG_PV | Z80_FLAG_N);
    EXPECT_EQ(z.BC, 4);
    EXPECT_EQ(z.HL, 0x4001);

    // CPDR running out of bytes: P/V clear, no match.
    SetUp();
    load(0, {0xED, 0xB9});
    z.A = 0x42;
    z.HL = 0x4001;
    z.BC = 2;
    EXPECT_EQ(run(100), 100 - 21 - 16 - 16 * 4); // then NOPs to the end of the budget
    EXPECT_EQ(z.HL, 0x3FFF);
    EXPECT_EQ(z.BC, 0);
    EXPECT_EQ(z.F & (Z80_FLAG_Z | Z80_FLAG_PV), 0);

    // OTIR of one byte: v + L = 0x01 + 0x00 is not above 0xFF.
    SetUp();
    load(0, {0xED, 0xB3});
    z.B = 1;
    z.C = 0x10;
    z.HL = 0x40FF;
    ram[0x40FF] = 0x01;
    EXPECT_EQ(run(1), 1 - 16);
    ASSERT_EQ(port_writes.size(), 1u);
    EXPECT_EQ(port_writes[0], std::make_pair(uint16_t(0x0010), uint8_t(0x01)));
    EXPECT_EQ(z.B, 0);
    EXPECT_EQ(z.HL, 0x4100);
    EXPECT_EQ(z.F, 0x40); // Z; N from bit 7 of the byte, P/V from parity of (k & 7) ^ B

    // INIR split across calls: 0x02 while unfinished, 0x42 at the end; ports use B before
    // its decrement.
    SetUp();
    load(0, {0xED, 0xB2});
    z.BC = 0x0207;
    z.HL = 0x6000;
    port_answer = 0x99;
    EXPECT_EQ(run(1), 1 - 21);
    EXPECT_EQ(z.F, 0x02);
    EXPECT_EQ(z.PC, 0x0000);
    EXPECT_EQ(run(1), 1 - 16);
    EXPECT_EQ(z.F, 0x42);
    EXPECT_EQ(z.PC, 0x0002);
    EXPECT_EQ(port_reads, (std::vector<uint16_t>{0x0207, 0x0107}));
    EXPECT_EQ(ram[0x6001], 0x99);

    // OUTI: B is decremented before the output; H and C when v + L passes 0xFF.
    SetUp();
    load(0, {0xED, 0xA3});
    z.BC = 0x0510;
    z.HL = 0x40FF;
    ram[0x40FF] = 0x80;
    EXPECT_EQ(run(1), 1 - 16);
    EXPECT_EQ(port_writes[0].first, 0x0410);
    EXPECT_EQ(z.F, 0x02);
    SetUp();
    load(0, {0xED, 0xA3});
    z.BC = 0x0110;
    z.HL = 0x40FE;
    ram[0x40FE] = 0xFF;
    run(1);
    EXPECT_EQ(z.F, 0x57);
}

TEST_F(Z80Test, BlockRepeatsLeaveTheSameWzInOneCallAsInSteps)
{
    // Each repeat sets WZ to the instruction's address + 1, and a CPI or CPD step then moves
    // it by one, whether the repeats run in one call or one step at a time.
    struct Row {
        const char* name;
        uint8_t op;     // the second byte, after ED, at 0x0100
        uint16_t hl;    // HL before; BC is 3, A 0x42, and the byte 0x42 is at 0x4001
        int32_t cycles; // of the whole instruction
        uint16_t wz;
    };
    // clang-format off
    const Row rows[] = {
        {"LDIR of 3 bytes", 0xB0, 0x4000, 21 + 21 + 16, 0x0101},
        {"CPIR, found at the second step", 0xB1, 0x4000, 21 + 16, 0x0102},
        {"CPDR, found at the second step", 0xB9, 0x4002, 21 + 16, 0x0100},
    };
    // clang-format on
    for (const Row& r : rows) {
        for (bool stepped : {false, true}) {
            SetUp();
            load(0x0100, {0xED, r.op});
            ram[0x4001] = 0x42;
            z.PC = 0x0100;
            z.A = 0x42;
            z.BC = 3;
            z.HL = r.hl;
            z.DE = 0x5000;
            z.WZ = 0xFFFF;
            int32_t cycles = 0;
            if (stepped) {
                while (z.PC == 0x0100)
                    cycles += z80_step(z);
            } else {
                cycles = r.cycles - run(r.cycles);
            }
            EXPECT_EQ(cycles, r.cycles) << r.name;
            EXPECT_EQ(z.PC, 0x0102) << r.name;
            EXPECT_EQ(z.WZ, r.wz) << r.name << (stepped ? ", stepped" : ", in one call");
        }
    }
}

TEST_F(Z80Test, ABlockInstructionThatOverwritesItselfStopsRepeating)
{
    // LDDR copies INC A over its own ED byte: the repeat fetches INC A, then CP B (0xB8).
    load(0x0100, {0xED, 0xB8});
    ram[0x2000] = 0x3C;
    z.PC = 0x0100;
    z.HL = 0x2000;
    z.DE = 0x0100;
    z.BC = 3;
    EXPECT_EQ(run(21 + 4 + 4), 0);
    EXPECT_EQ(z.PC, 0x0102);
    EXPECT_EQ(z.A, 1);
    EXPECT_EQ(z.BC, 2);
    EXPECT_EQ(z.R, 4); // ED B8, INC A, CP B
}

TEST_F(Z80Test, RepeatingBlockInstructionsInterruptedBetweenCalls)
{
    // Stopped before its last step, a repeat leaves PC on its ED byte, WZ at PC + 1 and flag
    // bits 5 and 3 from the high byte of PC; an interrupt then returns to it and it goes on.
    load(0x2800, {0xED, 0xB0}); // LDIR at 0x2800: bits 5 and 3 of 0x28
    z.PC = 0x2800;
    z.HL = 0x4000;
    z.DE = 0x5000;
    z.BC = 2;
    z.iff = IFF1 | IFF2 | IM1;
    EXPECT_EQ(run(1), 1 - 21);
    EXPECT_EQ(z.PC, 0x2800);
    EXPECT_EQ(z.WZ, 0x2801);
    EXPECT_EQ(z.F, 0x2C); // 5, 3 and P/V
    z80_interrupt(z, 0xFF);
    EXPECT_EQ(ram[uint16_t(z.SP)], 0x00);
    EXPECT_EQ(ram[uint16_t(z.SP + 1)], 0x28);
    z.PC = 0x2800; // as the handler's RETI would
    EXPECT_EQ(run(1), 1 - 16);
    EXPECT_EQ(z.BC, 0);
    EXPECT_EQ(z.PC, 0x2802);
    EXPECT_EQ(z.F, 0x00); // the last step: bits 5 and 3 from A + byte (0)

    // CPIR likewise; INIR also adjusts P/V and H for the step that would follow: with
    // k = byte + C + 1 above 0xFF and bit 7 of the byte clear, P/V ^= odd parity of
    // (B + 1) & 7 and H = (B & 0x0F) == 0x0F.
    SetUp();
    load(0x0800, {0xED, 0xB2}); // INIR at 0x0800: bit 3 of 0x08
    z.PC = 0x0800;
    z.BC = 0x11FF; // B = 0x11 -> 0x10; C + 1 = 0x00 in 8 bits
    z.HL = 0x6000;
    port_answer = 0x7F;
    EXPECT_EQ(run(1), 1 - 21);
    // Step flags: S, Z, 5, 3 of B = 0x10: 0; N clear; k = 0x7F + 0x00 = 0x7F: no H, C; P/V =
    // even parity of (0x7F & 7) ^ 0x10 = 0x17: even -> set. Interrupted: 3 from PC's 0x08,
    // C clear so P/V ^= odd parity of B & 7 = 0: stays set.
    EXPECT_EQ(z.F, 0x0C);
    EXPECT_EQ(z.WZ, 0x0801);
    EXPECT_EQ(z.PC, 0x0800);
    SetUp();
    load(0x0800, {0xED, 0xB2});
    z.PC = 0x0800;
    z.BC = 0x1001; // B -> 0x0F, C + 1 = 2
    z.HL = 0x6000;
    port_answer = 0xFF;
    run(1);
    // Step: k = 0xFF + 2 = 0x101: H and C; N from bit 7; 3 from B = 0x0F; P/V = even parity
    // of 1 ^ 0x0F: no. Interrupted with C and bit 7 set: H = (B & 0x0F) == 0: no; P/V ^= odd
    // parity of (B - 1) & 7 = 6: unchanged; 5 and 3 from PC's 0x08.
    EXPECT_EQ(z.F, uint8_t(0x08 | 0x02 | 0x01));
}

TEST_F(Z80Test, PortAddresses)
{
    load(0, {0xDB, 0x34, 0xD3, 0x56, 0xED, 0x79}); // IN A,(34h); OUT (56h),A; OUT (C),A
    z.A = 0x12;
    z.BC = 0xABCD;
    port_answer = 0x77;
    run(1);
    run(1);
    run(1);
    EXPECT_EQ(port_reads, (std::vector<uint16_t>{0x1234}));
    ASSERT_EQ(port_writes.size(), 2u);
    EXPECT_EQ(port_writes[0], std::make_pair(uint16_t(0x7756), uint8_t(0x77)));
    EXPECT_EQ(port_writes[1], std::make_pair(uint16_t(0xABCD), uint8_t(0x77)));
}

} // namespace
