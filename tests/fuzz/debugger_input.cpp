// Fuzz target: the debugger's fields on arbitrary text. The first byte chooses the reader:
// an expression (evaluated over a processor whose registers and memory come from the input),
// a symbol file, a breakpoint list, or bytes for an edit or a search.
//
// A refusal names a debugger message and leaves what it would have changed as it was; an
// expression that parses evaluates; a breakpoint list read back from its own text is the same
// text; symbols read are in address order and each name finds an address.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "debugger/breakpoints.h"
#include "debugger/expression.h"
#include "debugger/memory_view.h"
#include "debugger/symbols.h"
#include "fuzz/fuzz_support.h"
#include "machine/machine.h"

namespace {

bool debugger_message(Msg m)
{
    const int n = static_cast<int>(m);
    return n >= 520 && n < 580;
}

SymbolTable fixed_labels()
{
    SymbolTable t;
    symbols_parse("counter: equ $4800\nloop: equ $5002\n", t);
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    static const SymbolTable labels = fixed_labels();
    switch (data[0] % 4) {
    case 0: {
        ExpressionParse p = expression_parse(text, &labels);
        if (!p.ok) {
            FUZZ_CHECK(debugger_message(p.error.message));
            FUZZ_CHECK(p.error.column >= 0 &&
                       p.error.column <= static_cast<int32_t>(text.size()) + 1);
            break;
        }
        FUZZ_CHECK(!p.expression.steps.empty());
        auto m = std::make_unique<Machine>();
        Vg5000Cpu z{};
        m->rom = m->rom_images[0];
        m->ram_top = 0xFFFF;
        for (size_t i = 0; i < text.size(); ++i)
            m->ram[i * 97 % kRamSize] = static_cast<uint8_t>(text[i]);
        machine_map_memory(*m, z);
        std::memcpy(static_cast<Z80Cpu*>(&z), data, size < 24 ? size : 24);
        (void)expression_eval(p.expression, z);
        break;
    }
    case 1: {
        SymbolTable t = labels;
        SymbolLoad r = symbols_parse(text, t);
        if (!r.ok) {
            FUZZ_CHECK(debugger_message(r.error));
            FUZZ_CHECK(t.by_name.size() == labels.by_name.size());
            break;
        }
        for (size_t i = 1; i < t.by_address.size(); ++i)
            FUZZ_CHECK(t.by_address[i - 1].address <= t.by_address[i].address);
        for (const Symbol& s : t.by_name)
            FUZZ_CHECK(symbol_address(t, s.name).has_value()); // an exact name always finds
        (void)symbol_name_at(t, static_cast<uint16_t>(size * 131));
        break;
    }
    case 2: {
        BreakpointList list;
        BreakpointRead r = breakpoints_read("exec 0x1234\n", nullptr, list);
        FUZZ_CHECK(r.ok);
        r = breakpoints_read(text, &labels, list);
        if (!r.ok) {
            FUZZ_CHECK(debugger_message(r.error.message));
            FUZZ_CHECK(breakpoints_text(list) == "exec 0x1234\n");
            break;
        }
        const std::string written = breakpoints_text(list);
        BreakpointList again;
        FUZZ_CHECK(breakpoints_read(written, &labels, again).ok);
        FUZZ_CHECK(breakpoints_text(again) == written);
        break;
    }
    default: {
        MemoryBytes b = memory_bytes_parse(text, (data[0] & 4) != 0);
        if (b.ok)
            FUZZ_CHECK(!b.bytes.empty());
        else
            FUZZ_CHECK(b.error.message == Msg::memory_bad_bytes);
        break;
    }
    }
    return 0;
}
