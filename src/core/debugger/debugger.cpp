// The debugger's view model: the field labels and what the window shows of the machine.
#include "debugger/debugger.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "debugger/listing.h"
#include "ef9345/ef9345.h"
#include "machine/machine.h"

// Turns machine state into the texts of debugger.view, one function for each group of fields.
// Every debugger_show_* function here rewrites its part of the view and then ORs its own bit into
// view.changed, so several groups can be refreshed before the window takes them. The label tables
// and the view arrays share their indexes: a field moved in a table must move in
// debugger_show_registers too.
const char* const debugger_register_labels[DEBUGGER_REGISTER_FIELDS] = {
    "PC",   "SP",   "IY",   "IX",   "AF",  "BC", "DE", "HL",
    "A'F'", "B'C'", "D'E'", "H'L'", "IFF", " I", " R",
};
const char* const debugger_cycle_labels[DEBUGGER_CYCLE_FIELDS] = {
    "IRQ cycle",
    "Line cycle",
    "Line number",
};
const char* const debugger_ef9345_labels[DEBUGGER_EF9345_FIELDS] = {
    "R0",  "R1",  "R2",  "R3",  "R4",  "R5",     "R6",    "R7",
    "TGS", "MAT", "PAT", "DOR", "ROR", "Status", "Index",
};

namespace {

// First port of each of the three port lines.
constexpr int kPortLineStarts[3] = {0x80, 0xA0, 0xC0};

// The mask keeps the text at four digits for any input: -1 gives "ffff" and 0x12345 gives "2345".
std::string hex4(int32_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value & 0xFFFF));
    return text;
}

std::string hex2(int32_t value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02x", static_cast<unsigned>(value & 0xFF));
    return text;
}

std::string decimal(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return text;
}

} // namespace

void debugger_show_registers(Debugger& debugger, const Vg5000Cpu& cpu, const Machine& machine,
                             const Ef9345& ef9345)
{
    DebuggerView& v = debugger.view;
    // The order here is the order of the first twelve register labels; the loop below relies on
    // it.
    const uint16_t pairs[12] = {cpu.PC, cpu.SP, cpu.IY,     cpu.IX,     cpu.AF,     cpu.BC,
                                cpu.DE, cpu.HL, cpu.AF_alt, cpu.BC_alt, cpu.DE_alt, cpu.HL_alt};
    for (int i = 0; i < 12; ++i)
        v.registers[i] = hex4(pairs[i]);
    v.registers[12] = hex2(cpu.iff);
    v.registers[13] = hex2(cpu.I);
    v.registers[14] = hex2(cpu.R);

    v.cycles[0] = decimal(machine.irq_cycles);
    v.cycles[1] = decimal(machine.line_cycles);
    v.cycles[2] = decimal(machine.line_number);

    for (int i = 0; i < 8; ++i)
        v.ef9345[i] = hex2(ef9345.reg[i]);
    v.ef9345[8] = hex2(ef9345.tgs);
    v.ef9345[9] = hex2(ef9345.mat);
    v.ef9345[10] = hex2(ef9345.pat);
    v.ef9345[11] = hex2(ef9345.dor);
    v.ef9345[12] = hex2(ef9345.ror);
    v.ef9345[13] = hex2(ef9345.status);
    v.ef9345[14] = hex4(ef9345_pointer_address(ef9345, 0));

    // The list is emptied first because the lines are appended; without this each refresh would
    // add three more.
    v.ports.clear();
    for (int start : kPortLineStarts)
        v.ports.push_back(debugger_dump_line(start, &machine.ports[start]));
    v.changed |= DEBUGGER_SHOWN_REGISTERS;
}

// Decodes the instruction at PC once by itself to learn its length, then builds the list. A
// three-byte CALL at 0x4000 sets next_line to 0x4003; an instruction that is neither CALL nor HALT
// leaves it at -1.
void debugger_show_code(Debugger& debugger, const Vg5000Cpu& cpu)
{
    int32_t length = 1;
    std::string line = debugger_disassembly_line(cpu, cpu.PC, &length);
    debugger.next_line = -1;
    // The test is on the disassembled text, so conditional calls count as well.
    if (line.find("CALL") != std::string::npos || line.find("HALT") != std::string::npos)
        debugger.next_line = (cpu.PC + length) & 0xFFFF;
    // From PC on, wrapping after 0xFFFF: only the line count limits this list.
    debugger_disassembly_lines(cpu, cpu.PC, INT32_MAX, DEBUGGER_CODE_LINES, debugger.view.code,
                               debugger_labels(debugger));
    debugger.view.changed |= DEBUGGER_SHOWN_CODE;
}

void debugger_show_breakpoint(Debugger& debugger)
{
    debugger.view.breakpoint = hex4(debugger.breakpoint);
    debugger.view.mode = debugger.mode;
    debugger.view.changed |= DEBUGGER_SHOWN_BREAKPOINT;
}

void debugger_show_dump(Debugger& debugger, const Vg5000Cpu& cpu, const Ef9345& ef9345)
{
    DebuggerView& v = debugger.view;
    const int32_t start = debugger.dump_address & 0xFFFF;
    v.dump_address = hex4(start);
    v.value = hex2(mem_read(cpu, static_cast<uint16_t>(start)));
    v.load_address = hex4(debugger.load_address);
    v.fill_byte = hex2(debugger.fill_byte);

    // The lower lists cover 4 KB, and stop at the top of the address space (the last line may
    // show bytes wrapped from 0x0000).
    const int32_t limit = std::min(start + DEBUGGER_DUMP_SPAN, DEBUGGER_ADDRESS_END);
    // An instruction takes at least one byte, so a line maximum equal to the span in bytes cannot
    // end the list before limit does.
    debugger_disassembly_lines(cpu, start, limit, DEBUGGER_DUMP_SPAN, v.dump_code,
                               debugger_labels(debugger));
    debugger_memory_dump_lines(cpu, start, limit, v.dump_bytes);

    v.vram.clear();
    for (int32_t a = 0; a < kVramSize; a += DEBUGGER_DUMP_LINE_BYTES)
        v.vram.push_back(debugger_dump_line(a, &ef9345.vram[a]));
    v.changed |= DEBUGGER_SHOWN_DUMP;
}

void debugger_show_memory(Debugger& debugger, const Vg5000Cpu& cpu)
{
    std::vector<MemoryViewShown>& shown = debugger.view.memory;
    // Entry i of the shown list belongs to memory_views[i]. Resizing keeps the entries that
    // remain, and the loop does not write their error text, so a refusal message survives a
    // refresh.
    shown.resize(debugger.memory_views.size());
    // An empty snapshot is passed as null, meaning there is nothing to compare the bytes with.
    const MemorySnapshot* before =
        debugger.memory_before.bytes.empty() ? nullptr : &debugger.memory_before;
    for (size_t i = 0; i < shown.size(); ++i) {
        const MemoryView& view = debugger.memory_views[i];
        shown[i].follow = view.follow_text;
        shown[i].cursor = memory_view_cursor(view, cpu);
        shown[i].rows = memory_view_rows(view, cpu, before);
    }
    debugger.view.changed |= DEBUGGER_SHOWN_MEMORY;
}
