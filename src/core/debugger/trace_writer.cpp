// The trace file: lines written as the instructions run, renamed into place at the end.
#include "debugger/trace_writer.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "debugger/trace_line.h"

bool trace_start(TraceWriter& trace, const std::string& path, int64_t count, const Vg5000Cpu& z,
                 const SymbolTable* symbols, int64_t clock)
{
    trace_stop(trace);
    std::string name = path + ".XXXXXX";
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
    trace.pending = trace_line(z, symbols);
    trace.pending_clock = clock;
    return true;
}

bool trace_step(TraceWriter& trace, const Vg5000Cpu& z, const SymbolTable* symbols, int64_t clock)
{
    if (trace.file == nullptr || trace.failed || trace.lines_left == 0)
        return false;
    trace_line_cycles(trace.pending, static_cast<int32_t>(clock - trace.pending_clock));
    trace.pending += '\n';
    if (std::fwrite(trace.pending.data(), 1, trace.pending.size(), trace.file) !=
        trace.pending.size()) {
        trace.failed = true;
        return false;
    }
    if (trace.lines_left > 0)
        --trace.lines_left;
    trace.pending = trace_line(z, symbols);
    trace.pending_clock = clock;
    return trace.lines_left != 0;
}

bool trace_stop(TraceWriter& trace)
{
    if (trace.file == nullptr)
        return true;
    bool ok = !trace.failed;
    ok = std::fflush(trace.file) == 0 && ok;
    ok = fsync(fileno(trace.file)) == 0 && ok;
    ok = std::fclose(trace.file) == 0 && ok;
    trace.file = nullptr;
    if (ok)
        ok = std::rename(trace.temporary.c_str(), trace.path.c_str()) == 0;
    if (!ok)
        std::remove(trace.temporary.c_str());
    trace.pending.clear();
    return ok;
}
