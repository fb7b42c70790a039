// The breakpoint list: its text form, its marks and its checks.
#include "debugger/breakpoints.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

#include "debugger/symbols.h"
#include "debugger/trace_line.h"
#include "text/messages.h"

namespace {

// Turns lines of text into breakpoints and back, and decides for an instruction start, memory
// access or port access which breakpoints count a hit and act. Both readers build a new vector of
// items, swap it in and have breakpoints_changed rebuild the mark tables. The checks look at one
// mark first and scan the items only when its bit is set, so a change of kind, range or enabled
// state takes full effect only after a rebuild. In the scan, a match goes through hit, which tests
// the condition and counts, then act, which logs or records the stop.
struct KindName {
    const char* word;
    BreakKind kind;
};

// The first word of each kind is the one written; the others are read too.
constexpr KindName kKindNames[] = {
    {"exec", BreakKind::execute},  {"read", BreakKind::read},       {"write", BreakKind::write},
    {"access", BreakKind::access}, {"in", BreakKind::port_in},      {"out", BreakKind::port_out},
    {"port", BreakKind::port_any}, {"execute", BreakKind::execute}, {"rw", BreakKind::access},
};

// Port kinds use the other mark table, a limit of 0xFF and two hex digits. The tables must stay
// apart because their bits share values: kMarkIn equals kMarkExecute and kMarkOut equals
// kMarkRead.
bool is_port_kind(BreakKind k)
{
    return k == BreakKind::port_in || k == BreakKind::port_out || k == BreakKind::port_any;
}

const char* kind_word(BreakKind k)
{
    for (const KindName& n : kKindNames)
        if (n.kind == k)
            return n.word;
    return "exec";
}

bool is_space(char c)
{
    // The cast matters: std::isspace is undefined for a negative value, which a plain char above
    // 0x7F may have.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_space(s.back()))
        s.remove_suffix(1);
    return s;
}

// Calls take(line, number) for each line of text that is neither blank nor a comment, trimmed,
// with its number from 1, until take returns false; false then, else true.
template <class Take>
bool each_line(std::string_view text, Take take)
{
    int32_t number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = trimmed(text.substr(start, end - start));
        // Steps over the newline. Text ending in a newline then has start == size, so no extra
        // empty line is produced.
        start = end + 1;
        ++number;
        if (!line.empty() && line[0] != '#' && !take(line, number))
            return false;
    }
    return true;
}

// The next word of line from *pos (skipping spaces), *pos moved past it.
std::string_view next_word(std::string_view line, size_t* pos)
{
    size_t p = *pos;
    while (p < line.size() && is_space(line[p]))
        ++p;
    const size_t start = p;
    while (p < line.size() && !is_space(line[p]))
        ++p;
    *pos = p;
    // At the end of the line this is an empty view, which callers take as "no more words".
    return line.substr(start, p - start);
}

bool same_word(std::string_view a, const char* b)
{
    // Only a is lowered, so b must already be in lower case.
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    // Both must end together; otherwise "exe" would pass for "exec".
    return i == a.size() && b[i] == '\0';
}

FieldError simple_error(Msg message, std::string field = {})
{
    FieldError e;
    e.message = message;
    e.fields[0] = std::move(field);
    return e;
}

std::string hex(uint32_t v, int digits)
{
    // Room for the eight digits a 32-bit value can need; digits is a minimum width, so 0x50 with 4
    // gives "0050".
    char text[12];
    std::snprintf(text, sizeof text, "%0*X", digits, v);
    return text;
}

std::string place_text(uint16_t address, const SymbolTable* symbols)
{
    std::string text = hex(address, 4);
    if (symbols != nullptr) {
        std::string name = symbol_name_at(*symbols, address);
        if (!name.empty())
            text += " " + name;
    }
    return text;
}

// Counts the hit and says whether the breakpoint acts now.
bool hit(Breakpoint& b, const Vg5000Cpu& z)
{
    // The condition comes before the count: a match with a false condition is not a hit and does
    // not bring the breakpoint nearer to acting.
    if (!b.condition.steps.empty() && expression_eval(b.condition, z) == 0)
        return false;
    // Stays at the maximum, since wrapping to 0 would silence the breakpoint until it reached its
    // count again.
    if (b.hits < UINT32_MAX)
        ++b.hits;
    // With count 3, hits 1 and 2 give false, and hit 3 and every later one give true.
    return b.hits >= b.count;
}

// A log line: "<kind> <what>  at <pc and label>  <registers>".
void act(int32_t index, const Breakpoint& b, const std::string& what, uint16_t pc,
         const Vg5000Cpu& z, const SymbolTable* symbols, std::vector<std::string>* log,
         int32_t* stop)
{
    // A stop writes no log line. Only the first one is kept in *stop, which must be -1 on entry to
    // the scan; later ones have still counted their hit.
    if (b.action == BreakAction::stop) {
        if (*stop < 0)
            *stop = index;
        return;
    }
    if (log == nullptr)
        return;
    std::string line = kind_word(b.kind);
    line += " ";
    line += what;
    line += "  at ";
    line += place_text(pc, symbols);
    line += "  ";
    line += trace_registers_text(z);
    log->push_back(std::move(line));
}

} // namespace

BreakpointParse breakpoint_parse_line(std::string_view line, const SymbolTable* symbols)
{
    // Starts from the defaults of Breakpoint: stop, enabled, count 1, no hits. On an error return
    // the breakpoint may be half filled, so callers must look at ok first.
    BreakpointParse result;
    Breakpoint& b = result.breakpoint;
    size_t pos = 0;
    const std::string_view kind = next_word(line, &pos);
    bool known = false;
    for (const KindName& n : kKindNames) {
        if (same_word(kind, n.word)) {
            b.kind = n.kind;
            known = true;
            break;
        }
    }
    if (!known) {
        result.error = kind.empty() ? simple_error(Msg::expression_empty)
                                    : simple_error(Msg::breakpoint_unknown_kind, std::string(kind));
        return result;
    }
    // This bound is handed to expression_constant for both ends of the range, and the casts to
    // uint16_t below rely on it.
    const uint32_t limit = is_port_kind(b.kind) ? 0xFF : 0xFFFF;
    const std::string_view range = next_word(line, &pos);
    if (range.empty()) {
        result.error = simple_error(Msg::expression_empty);
        return result;
    }
    const size_t dots = range.find("..");
    // Without ".." dots is npos and substr takes the whole word. For "0x80..0x87" dots is 4, so
    // the ends are "0x80" and, from dots + 2, "0x87".
    ConstantParse first = expression_constant(range.substr(0, dots), symbols, limit);
    if (!first.ok) {
        result.error = first.error;
        return result;
    }
    // A single address is a range of one, so the checks need no separate case for it.
    ConstantParse last = first;
    if (dots != std::string_view::npos) {
        last = expression_constant(range.substr(dots + 2), symbols, limit);
        if (!last.ok) {
            result.error = last.error;
            return result;
        }
    }
    // Refused because the checks and the marking loops assume first <= last; a reversed range
    // would never match.
    if (last.value < first.value) {
        result.error = simple_error(Msg::range_reversed);
        return result;
    }
    b.first = static_cast<uint16_t>(first.value);
    b.last = static_cast<uint16_t>(last.value);
    // Options may come in any order and be repeated; the last one wins, so "off on" leaves the
    // breakpoint enabled. "on" and "stop" are read although breakpoint_line never writes them.
    for (;;) {
        const std::string_view word = next_word(line, &pos);
        if (word.empty())
            break;
        if (same_word(word, "count")) {
            const std::string_view n = next_word(line, &pos);
            // No symbols are passed, so a label is not looked up for a count. Zero is refused as
            // well: the first hit already satisfies count 1, so 0 would mean nothing different.
            ConstantParse c = expression_constant(n, nullptr, kBreakCountMax);
            if (!c.ok || c.value == 0) {
                result.error = simple_error(Msg::breakpoint_bad_count);
                return result;
            }
            b.count = c.value;
        } else if (same_word(word, "log")) {
            b.action = BreakAction::log;
        } else if (same_word(word, "stop")) {
            b.action = BreakAction::stop;
        } else if (same_word(word, "off")) {
            b.enabled = false;
        } else if (same_word(word, "on")) {
            b.enabled = true;
        } else if (same_word(word, "if")) {
            // Takes everything to the end of the line, so options must come before "if": in "if A
            // == 3 log" the word log belongs to the condition.
            const std::string_view condition = trimmed(line.substr(pos));
            ExpressionParse p = expression_parse(condition, symbols);
            if (!p.ok) {
                result.error = p.error;
                return result;
            }
            // Copied into a string because condition is only a view into the caller's line.
            b.condition_text = std::string(condition);
            b.condition = std::move(p.expression);
            break;
        } else {
            result.error = simple_error(Msg::breakpoint_bad_word, std::string(word));
            return result;
        }
    }
    result.ok = true;
    return result;
}

// Writes only what differs from the defaults, in a form breakpoint_parse_line reads back. Labels
// used for the range come out as numbers, and the hits so far are not kept. The condition has to
// be last, since the parser gives it the rest of the line.
std::string breakpoint_line(const Breakpoint& b)
{
    const int digits = is_port_kind(b.kind) ? 2 : 4;
    std::string line = kind_word(b.kind);
    line += " 0x" + hex(b.first, digits);
    if (b.last != b.first)
        line += "..0x" + hex(b.last, digits);
    if (b.count != 1)
        line += " count " + std::to_string(b.count);
    if (b.action == BreakAction::log)
        line += " log";
    if (!b.enabled)
        line += " off";
    if (!b.condition_text.empty())
        line += " if " + b.condition_text;
    return line;
}

std::string breakpoints_text(const BreakpointList& list)
{
    std::string text;
    for (const Breakpoint& b : list.items)
        text += breakpoint_line(b) + "\n";
    return text;
}

BreakpointRead breakpoints_read(std::string_view text, const SymbolTable* symbols,
                                BreakpointList& list)
{
    BreakpointRead result;
    // Collected apart from the list, so that a refused line leaves the old items, their hits and
    // their marks untouched.
    std::vector<Breakpoint> items;
    const bool all_read = each_line(text, [&](std::string_view line, int32_t number) {
        BreakpointParse p = breakpoint_parse_line(line, symbols);
        if (!p.ok) {
            result.line = number;
            result.error = p.error;
            // Ends each_line at the first bad line, which is the one reported.
            return false;
        }
        items.push_back(std::move(p.breakpoint));
        return true;
    });
    if (!all_read)
        return result;
    list.items = std::move(items);
    breakpoints_changed(list);
    result.ok = true;
    return result;
}

void breakpoints_read_readable(std::string_view text, const SymbolTable* symbols,
                               BreakpointList& list, std::vector<std::string>* dropped)
{
    std::vector<Breakpoint> items;
    each_line(text, [&](std::string_view line, int32_t) {
        BreakpointParse p = breakpoint_parse_line(line, symbols);
        if (p.ok)
            items.push_back(std::move(p.breakpoint));
        else if (dropped != nullptr)
            dropped->emplace_back(line);
        // Goes on whatever the line gave, so one bad line does not cost the ones after it.
        return true;
    });
    // Replaces the items even when no line could be read, which leaves an empty list.
    list.items = std::move(items);
    breakpoints_changed(list);
}

std::string breakpoints_read_error_text(const BreakpointRead& refused)
{
    return message_fields(Msg::breakpoint_bad_line,
                          {std::to_string(refused.line), field_error_text(refused.error)});
}

void breakpoints_changed(BreakpointList& list)
{
    // Rebuilt from nothing rather than edited, because ranges may overlap: clearing the bits of a
    // removed breakpoint could also clear those another one still needs.
    std::fill(list.memory_marks.begin(), list.memory_marks.end(), 0);
    std::fill(std::begin(list.port_marks), std::end(list.port_marks), 0);
    list.watched = 0;
    list.ports_watched = 0;
    for (const Breakpoint& b : list.items) {
        // Disabled items leave no mark, so a list of only disabled ones costs the checks no scan.
        if (!b.enabled)
            continue;
        uint8_t mark = 0;
        switch (b.kind) {
        case BreakKind::execute:
            mark = kMarkExecute;
            break;
        case BreakKind::read:
            mark = kMarkRead;
            break;
        case BreakKind::write:
            mark = kMarkWrite;
            break;
        case BreakKind::access:
            mark = kMarkRead | kMarkWrite;
            break;
        case BreakKind::port_in:
            mark = kMarkIn;
            break;
        case BreakKind::port_out:
            mark = kMarkOut;
            break;
        case BreakKind::port_any:
            mark = kMarkIn | kMarkOut;
            break;
        }
        if (is_port_kind(b.kind)) {
            // The 32-bit counter can pass the end of the range, and p < 256 keeps the index inside
            // port_marks whatever b.last holds.
            for (uint32_t p = b.first; p <= b.last && p < 256; ++p)
                list.port_marks[p] |= mark;
            list.ports_watched |= mark;
        } else {
            // A uint16_t counter would wrap from 0xFFFF to 0 and never end when last is 0xFFFF.
            // The table needs its full 0x10000 entries, as any address may index it.
            for (uint32_t a = b.first; a <= b.last; ++a)
                list.memory_marks[a] |= mark;
            list.watched |= mark;
        }
    }
}

void breakpoints_reset_hits(BreakpointList& list)
{
    for (Breakpoint& b : list.items)
        b.hits = 0;
}

int32_t breakpoints_check_execute(BreakpointList& list, const Vg5000Cpu& z,
                                  const SymbolTable* symbols, std::vector<std::string>* log)
{
    int32_t stop = -1;
    // The mark tells only that some enabled breakpoint covers this address; the scan below finds
    // which.
    if ((list.memory_marks[z.PC] & kMarkExecute) == 0)
        return stop;
    // Does not end at the first stop: later breakpoints on the same address must still count their
    // hits and write their log lines.
    for (size_t i = 0; i < list.items.size(); ++i) {
        Breakpoint& b = list.items[i];
        if (!b.enabled || b.kind != BreakKind::execute || z.PC < b.first || z.PC > b.last)
            continue;
        if (hit(b, z))
            act(static_cast<int32_t>(i), b, place_text(z.PC, symbols), z.PC, z, symbols, log,
                &stop);
    }
    return stop;
}

int32_t breakpoints_check_memory(BreakpointList& list, const Vg5000Cpu& z, uint16_t address,
                                 uint8_t value, bool write, uint16_t pc, const SymbolTable* symbols,
                                 std::vector<std::string>* log)
{
    int32_t stop = -1;
    if ((list.memory_marks[address] & (write ? kMarkWrite : kMarkRead)) == 0)
        return stop;
    for (size_t i = 0; i < list.items.size(); ++i) {
        Breakpoint& b = list.items[i];
        // An access breakpoint matches in both directions, the others only in their own.
        const bool kind_matches =
            b.kind == BreakKind::access || b.kind == (write ? BreakKind::write : BreakKind::read);
        if (!b.enabled || !kind_matches || address < b.first || address > b.last)
            continue;
        if (hit(b, z))
            act(static_cast<int32_t>(i), b,
                place_text(address, symbols) + (write ? " <- " : " -> ") + hex(value, 2), pc, z,
                symbols, log, &stop);
    }
    return stop;
}

int32_t breakpoints_check_port(BreakpointList& list, const Vg5000Cpu& z, uint16_t port,
                               uint8_t value, bool out, uint16_t pc, const SymbolTable* symbols,
                               std::vector<std::string>* log)
{
    int32_t stop = -1;
    // Ranges and marks hold the low byte only, so an access to port 0x1280 is checked as 0x80.
    const uint8_t low = static_cast<uint8_t>(port);
    if ((list.port_marks[low] & (out ? kMarkOut : kMarkIn)) == 0)
        return stop;
    for (size_t i = 0; i < list.items.size(); ++i) {
        Breakpoint& b = list.items[i];
        const bool kind_matches = b.kind == BreakKind::port_any ||
                                  b.kind == (out ? BreakKind::port_out : BreakKind::port_in);
        if (!b.enabled || !kind_matches || low < b.first || low > b.last)
            continue;
        if (hit(b, z))
            act(static_cast<int32_t>(i), b, hex(low, 2) + (out ? " <- " : " -> ") + hex(value, 2),
                pc, z, symbols, log, &stop);
    }
    return stop;
}

int32_t breakpoints_check_accesses(BreakpointList& list, BreakAccesses& noted, const Vg5000Cpu& z,
                                   uint16_t pc, const SymbolTable* symbols,
                                   std::vector<std::string>* log)
{
    int32_t stop = -1;
    for (int32_t i = 0; i < noted.count; ++i) {
        const BreakAccess& a = noted.items[i];
        // The direction is found by comparing the whole mark, so a note must carry a single bit;
        // kMarkRead | kMarkWrite would be taken for a read.
        const int32_t hit_index =
            a.port ? breakpoints_check_port(list, z, a.address, a.value, a.mark == kMarkOut, pc,
                                            symbols, log)
                   : breakpoints_check_memory(list, z, a.address, a.value, a.mark == kMarkWrite, pc,
                                              symbols, log);
        // Keeps the earliest stop, while the remaining notes are still checked for their hits and
        // logs.
        if (stop < 0)
            stop = hit_index;
    }
    // Empties the notes for the next instruction; otherwise these accesses would be counted again
    // and fill the fixed array.
    noted.count = 0;
    return stop;
}
