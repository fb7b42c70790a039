// The trace file: lines written as the instructions run, renamed into place at the end.
#include "debugger/trace_writer.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "debugger/trace_line.h"

namespace {

constexpr uint8_t kOpcodeEi = 0xFB;
// EI's own share when its cycles and those of the instruction after it arrive as one total.
constexpr int32_t kEiCycles = 4;
constexpr uint16_t kRestart38 = 0x0038; // IM 0 with the data byte 0xFF, and IM 1

// Takes the line by value since it appends to it. Negative cycles mean a line without a cycle
// count, as for the "INT ->" mark.
bool write_line(TraceWriter& trace, std::string line, int64_t cycles)
{
    if (cycles >= 0)
        trace_line_cycles(line, static_cast<int32_t>(cycles));
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), trace.file) != line.size()) {
        trace.failed = true;
        return false;
    }
    return true;
}

// One instruction's line counted; false when the count is reached.
bool count_line(TraceWriter& trace)
{
    // A limitless trace holds -1, which is never decremented and so never reaches 0.
    if (trace.lines_left > 0)
        --trace.lines_left;
    return trace.lines_left != 0;
}

} // namespace

bool trace_start(TraceWriter& trace, const std::string& path, int64_t count, const Vg5000Cpu& z,
                 const SymbolTable* symbols, int64_t clock, uint32_t irqs)
{
    // A trace still running is ended first, which gives its file its name.
    trace_stop(trace);
    std::string name = path + ".XXXXXX";
    // mkstemp replaces the X's within name itself. The file lies in the same directory as path, so
    // the final rename stays on one file system.
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    // The permissions of the file it replaces, else those of a new file of the user's.
    struct stat old {};
    (void)!fchmod(fd, stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644);
    trace.file = fdopen(fd, "w");
    if (trace.file == nullptr) {
        close(fd);
        std::remove(name.c_str());
        return false;
    }
    trace.path = path;
    trace.temporary = name;
    trace.lines_left = count > 0 ? count : -1;
    trace.failed = false;
    // The text is taken now, before the instruction runs, because its registers and bytes may
    // differ afterwards.
    trace.pending = trace_line(z, symbols);
    trace.before = z;
    trace.pending_clock = clock;
    trace.pending_irqs = irqs;
    return true;
}

bool trace_step(TraceWriter& trace, const Vg5000Cpu& z, const SymbolTable* symbols, int64_t clock,
                uint32_t irqs)
{
    if (trace.file == nullptr || trace.failed || trace.lines_left == 0)
        return false;
    const Vg5000Cpu& b = trace.before;
    const int64_t cycles = clock - trace.pending_clock;
    bool more = true;
    // A new request alone does not prove an interrupt was taken: the processor must also have had
    // interrupts enabled, and not be in the one-instruction delay after EI.
    if (irqs != trace.pending_irqs && (b.iff & IFF1) && !(b.iff & EI_PENDING)) {
        // Taken before the pending instruction, which did not run: the routine's first did.
        Vg5000Cpu entry = b;
        // Rebuilds the processor as the routine's first instruction found it: the return address
        // pushed (SP EFFE becomes EFFC), interrupts off and HALT left.
        entry.SP = static_cast<uint16_t>(b.SP - 2);
        entry.iff &= static_cast<uint8_t>(~(IFF1 | IFF2 | HALTED));
        entry.PC = kRestart38;
        // In IM 2 the routine's address is read from a table, low byte first: with I = 0x50 it
        // comes from 0x50FF and 0x5100.
        if (b.iff & IM2) {
            const uint16_t table = static_cast<uint16_t>(b.I << 8 | 0xFF);
            entry.PC =
                static_cast<uint16_t>(Vg5000Cpu::read(b, table) |
                                      Vg5000Cpu::read(b, static_cast<uint16_t>(table + 1)) << 8);
        }
        char mark[16];
        std::snprintf(mark, sizeof mark, "INT -> %04X", entry.PC);
        // The mark does not go through count_line, so it uses up none of the requested instruction
        // lines.
        more = write_line(trace, mark, -1) && write_line(trace, trace_line(entry, symbols), cycles);
        more = more && count_line(trace);
    } else if (Vg5000Cpu::read(b, b.PC) == kOpcodeEi && !(b.iff & EI_PENDING) &&
               cycles > kEiCycles) {
        // EI took the next instruction with it.
        Vg5000Cpu next = b;
        // EI changes none of the registers printed, so the state before it, with PC moved on,
        // serves for the second line. EI and a RET totalling 14 cycles are written as 4 and 10.
        next.PC = static_cast<uint16_t>(b.PC + 1);
        next.iff |= IFF1 | IFF2;
        // If the count runs out on the EI line, the second instruction is not written.
        more = write_line(trace, trace.pending, kEiCycles) && count_line(trace);
        more = more && write_line(trace, trace_line(next, symbols), cycles - kEiCycles) &&
               count_line(trace);
    } else {
        more = write_line(trace, trace.pending, cycles) && count_line(trace);
    }
    trace.pending = trace_line(z, symbols);
    trace.before = z;
    trace.pending_clock = clock;
    trace.pending_irqs = irqs;
    return more && !trace.failed;
}

bool trace_stop(TraceWriter& trace)
{
    if (trace.file == nullptr)
        return true;
    bool ok = !trace.failed;
    // The call stands before "&& ok" here and in the next two lines so that it runs even after a
    // failure; otherwise the file could be left open.
    ok = std::fflush(trace.file) == 0 && ok;
    ok = fsync(fileno(trace.file)) == 0 && ok;
    ok = std::fclose(trace.file) == 0 && ok;
    trace.file = nullptr;
    // The rename comes after fsync and fclose have succeeded, so the final name is not given to a
    // file whose data failed to reach the disk.
    if (ok)
        ok = std::rename(trace.temporary.c_str(), trace.path.c_str()) == 0;
    if (!ok)
        std::remove(trace.temporary.c_str());
    trace.pending.clear();
    return ok;
}
