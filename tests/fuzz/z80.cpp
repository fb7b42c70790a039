// Fuzz target: the Z80 on arbitrary memory, registers and a random schedule of calls and
// interrupt requests.
//
// The processor is compiled alone for this file's bus: five functions over a 64 KB array. The last
// 16 bytes of the array are NOPs that ignore writes (as a ROM would), so that the program
// counter running round memory always meets code it cannot change.
//
// For every call z80_execute(budget) it checks the budget rule: the result is `cycles`, it is
// <= 0, and greater than minus the cost of the last instruction. That cost is found from the
// outside by running the same call again from the same state with smaller budgets (a binary
// search for the budget at which the last instruction is no longer reached), which also checks
// that the processor is deterministic: the call is finally run again and must do exactly the
// same callbacks and end in the same state. A budget <= 0 must run nothing. The same call is
// then run as single steps (z80_step) until their cycles reach the call's: they must make the
// same writes and port accesses and end in the same registers. Every request's acceptance
// must cost the chip's cycles for its mode, and a masked one none.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzz_support.h"
#include "support/function_bus_cpu.h"
#include "z80/z80.h"

namespace {

constexpr int kMemorySize = 65536;
constexpr int kGuardStart = 0xFFF0; // 16 NOPs to the end of memory, writes ignored
constexpr int kMaxCalls = 4;        // calls per input: short inputs run many more times
// Most cycles one step of the loop can cost: DD EI (8), the instruction after it (at most 23)
// and a held request accepted then (at most 19).
constexpr int32_t kMaxStepCost = 8 + 23 + kZ80Im2Cycles;

uint8_t memory[kMemorySize];
FunctionBusCpu z;

// What the callbacks have seen in the current run.
struct Trace {
    uint64_t hash;         // every callback with its arguments and results, in order
    uint32_t events;       // callbacks so far
    uint32_t traps;        // rom_trap calls
    uint64_t effects;      // the callbacks other than memory reads, in order
    uint32_t effect_count; // those callbacks so far (what the ports answer depends on)
};
Trace trace;

struct Undo {
    uint16_t address;
    uint8_t old;
};
std::vector<Undo> undo; // writes of the current call, to run it again from the same memory

void note(uint64_t kind, uint64_t a, uint64_t b)
{
    trace.hash = (trace.hash ^ (kind << 56 | a << 16 | b)) * 0x100000001B3ull;
    trace.events++;
    if (kind != 1) {
        trace.effects = (trace.effects ^ (kind << 56 | a << 16 | b)) * 0x100000001B3ull;
        trace.effect_count++;
    }
}

void begin_run()
{
    trace = Trace{0xCBF29CE484222325ull, 0, 0, 0xCBF29CE484222325ull, 0};
}

void undo_writes()
{
    for (size_t i = undo.size(); i-- > 0;)
        memory[undo[i].address] = undo[i].old;
    undo.clear();
}

bool same_cpu(const Z80Cpu& a, const Z80Cpu& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The state the program sees and the requests held, not the working fields of a call.
bool same_registers(const Z80Cpu& a, const Z80Cpu& b)
{
    return std::memcmp(&a, &b, Z80_SNAPSHOT_BYTES) == 0 && a.WZ == b.WZ && a.Q == b.Q &&
           a.pending_vector == b.pending_vector && a.delayed_request == b.delayed_request;
}

void check_state_after_call(int32_t result)
{
    FUZZ_CHECK(result == z.cycles);
    FUZZ_CHECK((z.iff & EI_PENDING) == 0);
    FUZZ_CHECK((z.iff & 0x50) == 0);
    FUZZ_CHECK((z.iff & (IM1 | IM2)) != (IM1 | IM2));
}

// One call of the schedule, checked as described at the head of the file.
void checked_call(int32_t budget)
{
    const FunctionBusCpu before = z;
    undo.clear();
    begin_run();
    const int32_t result = z80_execute(z, budget);
    const Trace seen = trace;
    const FunctionBusCpu after = z;
    check_state_after_call(result);
    if (budget <= 0) {
        FUZZ_CHECK(result == budget);
        FUZZ_CHECK(seen.events == 0);
        FunctionBusCpu expected = before;
        expected.cycles = budget;
        FUZZ_CHECK(same_cpu(z, expected));
        return;
    }
    FUZZ_CHECK(result <= 0);
    FUZZ_CHECK(result > -kMaxStepCost);

    const bool halted = (z.iff & HALTED) != 0 && (before.iff & HALTED) == 0;
    if (!halted && (before.iff & HALTED) == 0) {
        // used = cycles of all instructions run; the call ended after the instruction that
        // brought the sum to the budget. Find the sum before it: the largest budget whose run
        // uses less.
        const int32_t used = budget - result;
        int32_t low = 0, high = used; // run(low) uses < used (0 runs nothing); run(high) == used
        while (high - low > 1) {
            const int32_t mid = low + (high - low) / 2;
            undo_writes();
            z = before;
            begin_run();
            const int32_t r = z80_execute(z, mid);
            check_state_after_call(r);
            FUZZ_CHECK(r <= 0);
            if (mid - r < used)
                low = mid;
            else
                high = mid;
        }
        const int32_t before_last = low; // cycles used before the last instruction
        const int32_t last_cost = used - before_last;
        FUZZ_CHECK(last_cost > 0 && last_cost <= kMaxStepCost);
        FUZZ_CHECK(before_last < budget); // the last instruction started with budget left
        FUZZ_CHECK(result > -last_cost);
    }

    // The same call from the same state does the same callbacks and ends the same way.
    undo_writes();
    z = before;
    begin_run();
    const int32_t again = z80_execute(z, budget);
    FUZZ_CHECK(again == result);
    FUZZ_CHECK(trace.hash == seen.hash && trace.events == seen.events);
    FUZZ_CHECK(same_cpu(z, after));

    // Steps add up to the call. The call runs the instruction after an EI with it, so a step
    // that leaves EI's delay running is followed by one more. A call counts a HALT's NOPs
    // without fetching the HALT again, where each step fetches it: memory reads are left out
    // of the comparison.
    undo_writes();
    z = before;
    begin_run();
    int32_t stepped = 0;
    while (stepped < budget || (z.iff & EI_PENDING) != 0) {
        const int32_t cost = z80_step(z);
        FUZZ_CHECK(cost >= 4 && cost <= kMaxStepCost);
        stepped += cost;
    }
    FUZZ_CHECK(stepped == budget - result);
    FUZZ_CHECK(trace.effects == seen.effects && trace.effect_count == seen.effect_count);
    FUZZ_CHECK(same_registers(z, after));
    z = after;
}

// A request between two calls, its cycles checked against the chip's for the mode.
void checked_request(uint16_t vector)
{
    const FunctionBusCpu before = z;
    const int32_t took = z80_interrupt(z, vector);
    if (vector == Z80_NMI)
        FUZZ_CHECK(took == kZ80NmiCycles);
    else if (!(before.iff & IFF1))
        FUZZ_CHECK(took == 0 && z.SP == before.SP);
    else if (before.iff & IM2)
        FUZZ_CHECK(took == kZ80Im2Cycles);
    else
        FUZZ_CHECK(took == ((before.iff & IM1) ? kZ80Im1Cycles : kZ80Im0Cycles));
}

} // namespace

uint8_t mem_read(uint16_t address)
{
    const uint8_t v = memory[address];
    note(1, address, v);
    return v;
}

void mem_write(uint16_t address, uint8_t value)
{
    note(2, address, value);
    if (address >= kGuardStart)
        return;
    undo.push_back({address, memory[address]});
    memory[address] = value;
}

uint8_t port_in(uint16_t port)
{
    const uint8_t v = static_cast<uint8_t>((port * 0x9E37u + trace.effect_count * 0x61u) >> 5);
    note(3, port, v);
    return v;
}

void port_out(uint16_t port, uint8_t value)
{
    note(4, port, value);
}

void rom_trap(Z80Cpu& cpu_in_trap)
{
    FUZZ_CHECK(&cpu_in_trap == &z);
    note(5, cpu_in_trap.PC, cpu_in_trap.A);
    // As the tape traps do: change A and F, and now and then return from the routine by
    // jumping to a RET elsewhere (the guard's NOPs lead round to it, costing cycles).
    trace.traps++;
    cpu_in_trap.A = static_cast<uint8_t>(cpu_in_trap.A + 0x3B);
    cpu_in_trap.F = static_cast<uint8_t>(trace.traps);
    if (trace.traps % 3 == 0)
        cpu_in_trap.PC = kGuardStart;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    std::memset(&z, 0, sizeof z);
    z80_reset(z);
    uint8_t block[Z80_SNAPSHOT_BYTES];
    in.ConsumeData(block, sizeof block);
    std::memcpy(&z, block, sizeof block);
    // Only the interrupt states the processor can be in between two calls.
    z.iff &= IFF1 | IM1 | IM2 | IFF2 | HALTED;
    if ((z.iff & (IM1 | IM2)) == (IM1 | IM2))
        z.iff &= uint8_t(~IM2);
    if (in.ConsumeBool())
        z.pending_vector = in.ConsumeIntegral<uint16_t>();
    z.auto_clear = in.ConsumeIntegral<uint8_t>() & 1;

    struct Call {
        int32_t budget;
        int request; // 0 none, 1 maskable 0xFF, 2 non-maskable, 3 maskable with another byte
        uint8_t byte;
    };
    std::vector<Call> calls(in.ConsumeIntegralInRange<int>(1, kMaxCalls));
    for (Call& c : calls) {
        c.budget = in.ConsumeIntegralInRange<int32_t>(-8, 120);
        c.request = in.ConsumeIntegralInRange<int>(0, 3);
        c.byte = in.ConsumeIntegral<uint8_t>();
    }

    // Memory: the rest of the input, repeated to fill it, then the guard.
    const std::vector<uint8_t> fill = in.ConsumeRemainingBytes<uint8_t>();
    // (One copy of the bytes, then doubling copies: a byte-wise loop would take most of the
    // time of a short input.)
    if (fill.empty()) {
        std::memset(memory, 0, kGuardStart);
    } else {
        size_t have = fill.size() < size_t(kGuardStart) ? fill.size() : size_t(kGuardStart);
        std::memcpy(memory, fill.data(), have);
        while (have < size_t(kGuardStart)) {
            const size_t n = have < size_t(kGuardStart) - have ? have : size_t(kGuardStart) - have;
            std::memcpy(memory + have, memory, n);
            have += n;
        }
    }
    std::memset(memory + kGuardStart, 0x00, kMemorySize - kGuardStart);
    memory[kGuardStart + 8] = 0xC9; // RET, reached after the trap's jump

    for (const Call& c : calls) {
        checked_call(c.budget);
        undo.clear();
        begin_run();
        switch (c.request) {
        case 1:
            checked_request(0xFF);
            break;
        case 2:
            checked_request(Z80_NMI);
            break;
        case 3:
            checked_request(c.byte);
            break;
        default:
            break;
        }
        FUZZ_CHECK((z.iff & HALTED) == 0 || c.request == 0);
        check_state_after_call(z.cycles);
    }
    return 0;
}
