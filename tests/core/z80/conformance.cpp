// z80-conformance DIR: runs every single-instruction case file (*.txt) in DIR on the
// processor and compares the outcome with the one recorded on a model of the real chip.
// Prints, per file, "<file>: N passed, M failed"; exits 1 on any failure or unreadable file,
// 77 (test skipped) when DIR is missing outside CI.
//
// A case file holds blocks of seven lines: T name, I state, M memory, P port accesses, F
// state, N memory, C cycles; a state is 23 decimal numbers: pc sp a f b c d e h l i r iff1
// iff2 im ix iy af' bc' de' hl' wz q.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/function_bus_cpu.h"
#include "support/single_step_cases.h"
#include "z80/z80.h"

namespace {

using namespace single_step;

// ---------------------------------------------------------------------------------------------
// Comparison rules. Every case is one instruction run by z80_step; everything is compared:
// all registers (F whole, R, WZ), every memory byte of N, no other byte changed, the port
// accesses in order, and the cycles. Q is set before the instruction but not compared (its
// effect shows in F after SCF and CCF). Two instructions leave something running, which is
// checked after the case: a HALT repeats (PC held, 4 cycles and one R count a step), and an
// EI holds a maskable request off until the next instruction is done.
// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// The machine the cases run on: flat memory, ports answering from the case.
// ---------------------------------------------------------------------------------------------

uint8_t memory[65536];
std::vector<uint16_t> written;    // addresses written, to clear them after the case
std::vector<PortAccess> port_log; // accesses the instruction made
const std::vector<PortAccess>* port_script = nullptr;

// The state as the chip shows it. Two representations differ: while halted, PC rests on the
// 0x76 byte here and past it on the chip; during EI's delay IFF1 is clear here (EI_PENDING
// holds acceptance off) and already set on the chip.
void save_state(const Z80Cpu& z, long* s)
{
    s[PC] = uint16_t(z.PC + ((z.iff & HALTED) ? 1 : 0));
    s[SP] = z.SP;
    s[A] = z.A;
    s[F] = z.F;
    s[B] = z.B;
    s[C] = z.C;
    s[D] = z.D;
    s[E] = z.E;
    s[H] = z.H;
    s[L] = z.L;
    s[I] = z.I;
    s[R] = z.R;
    s[IFF1_] = (z.iff & (IFF1 | EI_PENDING)) ? 1 : 0;
    s[IFF2_] = (z.iff & IFF2) ? 1 : 0;
    s[IM] = (z.iff & IM2) ? 2 : (z.iff & IM1) ? 1 : 0;
    s[IX] = z.IX;
    s[IY] = z.IY;
    s[AF2] = z.AF_alt;
    s[BC2] = z.BC_alt;
    s[DE2] = z.DE_alt;
    s[HL2] = z.HL_alt;
    s[WZ] = z.WZ;
    s[Q] = z.Q;
}

// What a HALT or an EI leaves running, checked after the case's own comparison; returns the
// differences. Halted: three more steps of 4 cycles each, PC held, R counting, nothing else
// changed. In EI's delay: a maskable request is not taken at once, but at the end of the next
// instruction (a NOP placed there), which step counts with the acceptance's cycles.
std::string check_what_runs_on(FunctionBusCpu& z)
{
    std::string diff;
    if (z.iff & HALTED) {
        long before[FIELDS], after[FIELDS];
        save_state(z, before);
        const size_t writes = written.size();
        for (int k = 0; k < 3; ++k)
            if (z80_step(z) != 4)
                diff += " halted step not 4 cycles";
        save_state(z, after);
        before[R] = (before[R] & 0x80) | ((before[R] + 3) & 0x7F);
        before[Q] = after[Q];
        for (int i = 0; i < FIELDS; ++i)
            if (before[i] != after[i])
                diff += std::string(" halted steps changed ") + field_names[i];
        if (written.size() != writes || !port_log.empty())
            diff += " halted steps used the bus";
    }
    if (z.iff & EI_PENDING) {
        const uint16_t pc = z.PC, sp = z.SP;
        memory[pc] = 0x00; // NOP
        written.push_back(pc);
        if (z80_interrupt(z, 0xFF) != 0 || z.PC != pc || z.SP != sp)
            diff += " request taken right after EI";
        const int32_t want = 4 + ((z.iff & IM2)   ? kZ80Im2Cycles
                                  : (z.iff & IM1) ? kZ80Im1Cycles
                                                  : kZ80Im0Cycles);
        if (z80_step(z) != want)
            diff += " the next step's cycles are not the NOP's and the acceptance's";
        const uint16_t sp2 = uint16_t(sp - 2);
        const int pushed = memory[sp2] | memory[uint16_t(sp2 + 1)] << 8;
        if (z.SP != sp2 || pushed != uint16_t(pc + 1))
            diff += " request not taken after the instruction that follows EI";
    }
    return diff;
}

// Runs one case; returns "" when it matches, else a description of the differences.
std::string run_case(const Case& c)
{
    for (const auto& [address, value] : c.memory_before)
        memory[address] = value;
    FunctionBusCpu z;
    load_state(z, c.before);

    std::string diff;
    {
        port_log.clear();
        port_script = &c.ports;
        const int32_t taken = z80_step(z);

        long got[FIELDS];
        save_state(z, got);
        char text[160];
        for (int i = 0; i < FIELDS; ++i) {
            if (i != Q && c.after[i] != got[i]) {
                std::snprintf(text, sizeof text, " %s %ld (want %ld)", field_names[i], got[i],
                              c.after[i]);
                diff += text;
            }
        }
        // Every byte of N, and every byte written that N does not list keeps its first value.
        std::map<uint16_t, uint8_t> want;
        for (const auto& [address, value] : c.memory_before)
            want[address] = value;
        for (uint16_t address : written)
            want.emplace(address, 0);
        for (const auto& [address, value] : c.memory_after)
            want[address] = value;
        for (const auto& [address, value] : want) {
            if (memory[address] != value) {
                std::snprintf(text, sizeof text, " mem[%u] %u (want %u)", address, memory[address],
                              value);
                diff += text;
            }
        }
        // The port accesses, in order: reads at the ports the case answers for, writes equal.
        bool ports_match = port_log.size() == c.ports.size();
        for (size_t k = 0; ports_match && k < port_log.size(); ++k) {
            const PortAccess& have = port_log[k];
            const PortAccess& need = c.ports[k];
            ports_match = have.kind == need.kind && have.port == need.port &&
                          (have.kind == 'r' || have.value == need.value);
        }
        if (!ports_match) {
            diff += " port accesses";
            for (const PortAccess& p : port_log) {
                std::snprintf(text, sizeof text, " %c%u=%u", p.kind, p.port, p.value);
                diff += text;
            }
            diff += " (want";
            for (const PortAccess& p : c.ports) {
                std::snprintf(text, sizeof text, " %c%u=%u", p.kind, p.port, p.value);
                diff += text;
            }
            diff += ")";
        }
        if (taken != c.cycles) {
            std::snprintf(text, sizeof text, " cycles %d (want %ld)", taken, c.cycles);
            diff += text;
        }
        if (diff.empty())
            diff = check_what_runs_on(z);
    }

    for (const auto& [address, value] : c.memory_before)
        memory[address] = 0;
    for (uint16_t address : written)
        memory[address] = 0;
    written.clear();
    return diff;
}

bool in_ci()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0' && std::strcmp(ci, "0") != 0 &&
           std::strcmp(ci, "false") != 0;
}

// Runs one file; returns false on any failure or if the file cannot be read.
bool run_file(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    std::ifstream file(path);
    if (!file) {
        std::printf("%s: cannot be read\n", name.c_str());
        return false;
    }
    int passed = 0, failed = 0, line_number = 0, shown = 0;
    Case c;
    std::string error;
    while (read_case(file, c, line_number, error)) {
        const std::string diff = run_case(c);
        if (diff.empty()) {
            ++passed;
        } else {
            ++failed;
            if (shown++ < 10)
                std::printf("%s: %s:%s\n", name.c_str(), c.name.c_str(), diff.c_str());
        }
    }
    if (!error.empty()) {
        std::printf("%s:%d: %s\n", name.c_str(), line_number, error.c_str());
        ++failed;
    }
    std::printf("%s: %d passed, %d failed\n", name.c_str(), passed, failed);
    return failed == 0;
}

} // namespace

// The processor's callbacks for the cases.
uint8_t mem_read(uint16_t address)
{
    return memory[address];
}

void mem_write(uint16_t address, uint8_t value)
{
    memory[address] = value;
    written.push_back(address);
}

uint8_t port_in(uint16_t port)
{
    port_log.push_back({port, 0, 'r'});
    for (const PortAccess& p : *port_script)
        if (p.kind == 'r' && p.port == port)
            return p.value;
    return 0xFF;
}

void port_out(uint16_t port, uint8_t value)
{
    port_log.push_back({port, value, 'w'});
}

void rom_trap(Z80Cpu&) {}

int main(int argc, char** argv)
{
    const char* dir = argc == 2 ? argv[1] : nullptr;
    if (dir == nullptr || *dir == '\0') {
        std::fprintf(stderr, "usage: z80-conformance DIR\n");
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        if (in_ci()) {
            std::fprintf(stderr, "z80-conformance: %s is not a directory\n", dir);
            return 1;
        }
        std::printf("z80-conformance: %s is missing, skipped\n", dir);
        return 77;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "z80-conformance: no case files (*.txt) in %s\n", dir);
        return 1;
    }
    bool ok = true;
    for (const auto& f : files)
        ok = run_file(f) && ok;
    return ok ? 0 : 1;
}
