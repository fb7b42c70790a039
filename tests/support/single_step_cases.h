// The single-step cases of the shared Z80 data (z80-tests/*.txt): one instruction each, run
// from a known state on a model of the real chip. A case is seven lines: T name, I state,
// M memory, P port accesses, F state, N memory, C cycles; a state is 23 decimal numbers: pc sp
// a f b c d e h l i r iff1 iff2 im ix iy af' bc' de' hl' wz q.
//
// Types and functions: Field, Case, PortAccess, read_case, load_state.
//
//   single_step::Case c; int line = 0; std::string error;
//   while (single_step::read_case(file, c, line, error)) ...   // error set on a bad case
//   single_step::load_state(cpu, c.before);
#pragma once

#include <cstdint>
#include <istream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "z80/z80.h"

namespace single_step {

enum Field {
    PC,
    SP,
    A,
    F,
    B,
    C,
    D,
    E,
    H,
    L,
    I,
    R,
    IFF1_,
    IFF2_,
    IM,
    IX,
    IY,
    AF2,
    BC2,
    DE2,
    HL2,
    WZ,
    Q,
    FIELDS
};
inline const char* const field_names[FIELDS] = {
    "pc",   "sp",   "a",  "f",  "b",  "c",   "d",   "e",   "h",   "l",  "i", "r",
    "iff1", "iff2", "im", "ix", "iy", "af'", "bc'", "de'", "hl'", "wz", "q"};

struct PortAccess {
    uint16_t port; // port address
    uint8_t value; // value read or written
    char kind;     // 'r' or 'w'
};

struct Case {
    std::string name;                                        // T: opcode bytes and case number
    long before[FIELDS];                                     // I: initial state
    long after[FIELDS];                                      // F: final state
    std::vector<std::pair<uint16_t, uint8_t>> memory_before; // M: initial bytes (address, value)
    std::vector<std::pair<uint16_t, uint8_t>> memory_after;  // N: final bytes
    std::vector<PortAccess> ports;                           // P: the port accesses
    long cycles;                                             // C: cycles on the chip
};

inline bool parse_numbers(std::istringstream& in, long* out, int count)
{
    for (int i = 0; i < count; ++i)
        if (!(in >> out[i]))
            return false;
    return true;
}

inline bool parse_memory(std::istringstream& in, std::vector<std::pair<uint16_t, uint8_t>>& out)
{
    long address, value;
    while (in >> address) {
        if (!(in >> value) || address < 0 || address > 0xFFFF || value < 0 || value > 0xFF)
            return false;
        out.emplace_back(uint16_t(address), uint8_t(value));
    }
    return in.eof();
}

inline bool parse_ports(std::istringstream& in, std::vector<PortAccess>& out)
{
    long port, value;
    std::string kind;
    while (in >> port) {
        if (!(in >> value >> kind) || port < 0 || port > 0xFFFF || value < 0 || value > 0xFF ||
            (kind != "r" && kind != "w"))
            return false;
        out.push_back({uint16_t(port), uint8_t(value), kind[0]});
    }
    return in.eof();
}

inline bool state_in_range(const long* s)
{
    for (int i = 0; i < FIELDS; ++i) {
        const long max = (i == PC || i == SP || i == IX || i == IY || (i >= AF2 && i <= WZ))
                             ? 0xFFFF
                         : (i == IFF1_ || i == IFF2_) ? 1
                         : i == IM                    ? 2
                                                      : 0xFF;
        if (s[i] < 0 || s[i] > max)
            return false;
    }
    return true;
}

// Reads the next case; false at the end of the file or on a malformed case (error set).
inline bool read_case(std::istream& file, Case& c, int& line_number, std::string& error)
{
    std::string line;
    do {
        if (!std::getline(file, line))
            return false;
        ++line_number;
    } while (line.empty());
    const char tags[7] = {'T', 'I', 'M', 'P', 'F', 'N', 'C'};
    c = Case{};
    for (int k = 0; k < 7; ++k) {
        if (k > 0) {
            if (!std::getline(file, line)) {
                error = "case cut short";
                return false;
            }
            ++line_number;
        }
        if (line.empty() || line[0] != tags[k] || (line.size() > 1 && line[1] != ' ')) {
            error = std::string("expected a line starting with ") + tags[k];
            return false;
        }
        std::istringstream in(line.substr(1));
        bool ok = true;
        switch (tags[k]) {
        case 'T':
            ok = bool(in >> c.name);
            break;
        case 'I':
            ok = parse_numbers(in, c.before, FIELDS) && state_in_range(c.before);
            break;
        case 'M':
            ok = parse_memory(in, c.memory_before);
            break;
        case 'P':
            ok = parse_ports(in, c.ports);
            break;
        case 'F':
            ok = parse_numbers(in, c.after, FIELDS) && state_in_range(c.after);
            break;
        case 'N':
            ok = parse_memory(in, c.memory_after);
            break;
        case 'C':
            ok = bool(in >> c.cycles);
            break;
        }
        if (!ok) {
            error = std::string("malformed ") + tags[k] + " line";
            return false;
        }
    }
    return true;
}

// Puts a case's state (I or F numbers) into the processor, the rest of it fresh.
inline void load_state(Z80Cpu& z, const long* s)
{
    z = Z80Cpu{};
    z.PC = uint16_t(s[PC]);
    z.SP = uint16_t(s[SP]);
    z.A = uint8_t(s[A]);
    z.F = uint8_t(s[F]);
    z.B = uint8_t(s[B]);
    z.C = uint8_t(s[C]);
    z.D = uint8_t(s[D]);
    z.E = uint8_t(s[E]);
    z.H = uint8_t(s[H]);
    z.L = uint8_t(s[L]);
    z.I = uint8_t(s[I]);
    z.R = uint8_t(s[R]);
    z.iff = uint8_t((s[IFF1_] ? IFF1 : 0) | (s[IFF2_] ? IFF2 : 0) |
                    (s[IM] == 1   ? IM1
                     : s[IM] == 2 ? IM2
                                  : 0));
    z.IX = uint16_t(s[IX]);
    z.IY = uint16_t(s[IY]);
    z.AF_alt = uint16_t(s[AF2]);
    z.BC_alt = uint16_t(s[BC2]);
    z.DE_alt = uint16_t(s[DE2]);
    z.HL_alt = uint16_t(s[HL2]);
    z.WZ = uint16_t(s[WZ]);
    z.Q = uint8_t(s[Q]);
    z.pending_vector = Z80_NO_VECTOR;
}

} // namespace single_step
