// The trace of tarvik-cli's run, written through the machine's instruction watch.
#include "cli_trace.h"

#include "cli_report.h"
#include "debugger/symbols.h"
#include "debugger/trace_writer.h"
#include "machine/machine.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

// The run's trace and the labels it names addresses with.
TraceWriter trace;
SymbolTable symbols;

const SymbolTable* labels()
{
    return symbols.by_name.empty() ? nullptr : &symbols;
}

// After each instruction; the watch leaves once the trace has its count.
bool trace_watch(Vg5000& m)
{
    if (!trace_step(trace, m.cpu, labels(), m.machine.cycle_clock, m.machine.irq_count))
        m.instruction_watch = nullptr;
    return false;
}

} // namespace

void trace_begin(Vg5000& m, const Options& o)
{
    if (o.symbols != nullptr) {
        const SymbolLoad r = symbols_load(o.symbols, symbols);
        if (!r.ok) {
            std::string problem = message_fields(Msg::cli_cannot_read, {"--symbols", o.symbols});
            if (r.error == Msg::symbols_bad_line)
                problem += ": " + message_fields(r.error, {std::to_string(r.line)});
            else if (r.error != Msg::symbols_unreadable)
                problem += std::string(": ") + message_text(r.error);
            failure(problem);
        }
    }
    if (o.trace == nullptr)
        return;
    if (!trace_start(trace, o.trace, o.trace_count, m.cpu, labels(), m.machine.cycle_clock,
                     m.machine.irq_count))
        failure(message_with(MsgWith::trace_cannot_write, o.trace));
    m.instruction_watch = trace_watch;
}

bool trace_end(Vg5000& m, const Options& o)
{
    if (o.trace == nullptr)
        return true;
    m.instruction_watch = nullptr;
    if (trace_stop(trace))
        return true;
    say(message_with(MsgWith::trace_cannot_write, o.trace));
    return false;
}
