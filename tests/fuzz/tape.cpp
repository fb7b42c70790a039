// Fuzz target: a tape of arbitrary bytes.
//
// The bytes are mounted from a file, listed (tape_list_files against a model of the directory
// scan), read back whole from a chosen position by a small program standing in for the ROM's
// CLOAD loop through the read trap, written to through the write trap, written back to the
// file and unloaded. Along the way: the bytes read are the tape's, the end-of-tape warning
// comes once, write protection refuses every byte, and the file after the flush is the tape.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/sound_file.h"
#include "media/tape.h"
#include "media/wav_tape.h"
#include "support/test_machine.h"
#include "system/reset.h"
#include "system/scheduler.h"
#include "system/settings_file.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "z80/z80.h"

namespace {

// The stand-in for the ROM: CLOAD's inner loop, storing each byte from 0x4400 on until the
// read routine returns with carry set. The routine at 0x3B48 is the read trap; when the trap
// does not handle the call (no byte left) the routine goes on to SCF, RET.
// clang-format off
constexpr uint8_t kLoader[] = {
    0x31, 0x00, 0x7F,   // 0000 LD SP,7F00h
    0x21, 0x00, 0x44,   // 0003 LD HL,4400h
    0xCD, 0x48, 0x3B,   // 0006 CALL 3B48h
    0x38, 0x04,         // 0009 JR C,000Fh
    0x77,               // 000B LD (HL),A
    0x23,               // 000C INC HL
    0x18, 0xF7,         // 000D JR 0006h
    0x76,               // 000F HALT
    0x18, 0xFD,         // 0010 JR 000Fh (the periodic interrupt ends a HALT)
};
// clang-format on
constexpr uint16_t kHalt = 0x000F;
constexpr uint16_t kLoaded = 0x4400;
constexpr int kMaxTape = 0x3800; // fits below the stack from 0x4400

std::string k7;
std::vector<Msg> warnings;
FrontEnd test_front_end = kSilentFrontEnd; // the front end these tests install

std::vector<std::string> model_list(const std::vector<uint8_t>& t)
{
    std::vector<std::string> lines;
    const auto at = [&](size_t i) { return i < t.size() ? int(t[i]) : -1; };
    if (t.size() <= 32)
        return lines;
    for (size_t i = 0; i + 32 < t.size(); i++) {
        bool match = at(i + 17) == 0 && at(i + 32) == 0xD6 && at(i + 41) == 0xD6;
        for (size_t k = 0; k < 10; k++)
            match = match && at(i + k) == 0xD3;
        if (!match)
            continue;
        std::string name;
        for (size_t k = 11; k < 17 && t[i + k] != 0; k++)
            name += static_cast<char>(t[i + k]);
        char head[32];
        std::snprintf(head, sizeof head, "%04d : ", static_cast<int>(i / 500));
        char type[8];
        std::snprintf(type, sizeof type, "\t%02x", t[i + 10]);
        lines.push_back(head + name + type);
    }
    return lines;
}

void check_invariants()
{
    FUZZ_CHECK(tape.mounted && tape.data != nullptr);
    FUZZ_CHECK(tape.position >= 0 && tape.position <= tape.length + 1 &&
               tape.length + 1 <= tape.capacity);
}

// Runs the loader from the start until it halts; returns the bytes it stored. The processor
// runs alone: the video chip has nothing to do with the tape, and drawing its rows would take
// most of the time of every input.
std::vector<uint8_t> cload()
{
    z80_reset(cpu);
    const auto stopped = [] { return cpu.PC == kHalt || cpu.PC == kHalt + 1; };
    for (int i = 0; i < 40000 && !stopped(); i++)
        z80_execute(cpu, 181);
    FUZZ_CHECK(stopped());
    const size_t n = cpu.HL - kLoaded;
    return {machine.ram + (kLoaded - kRamBase), machine.ram + (kLoaded - kRamBase) + n};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string& dir = fuzz_scratch_dir();
    k7 = dir + "/tape.k7";
    start_dir = dir + "/";
    test_front_end.post_warning = [](void*, Msg message) { warnings.push_back(message); };
    front_end = &test_front_end;
    settings_defaults(vg5000);
    for (auto& image : machine.rom_images) {
        std::memset(image, 0, kRomSize);
        std::memcpy(image, kLoader, sizeof kLoader);
        image[0x3B4A] = 0x37; // SCF
        image[0x3B4B] = 0xC9; // RET
        image[0x3B8D] = 0xC9; // RET, where the trap returns with a byte
        image[0x3ACF] = 0xC9; // RET, where the write trap returns when the tape is silent
    }
    machine.rom_usable[0] = machine.rom_usable[1] = true;
    hard_reset(vg5000); // patches the traps in, no tape yet
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const uint8_t flags = data[0];
    const size_t start = (size_t(data[1]) << 8 | data[2]);
    const uint8_t writes = data[3];
    const std::vector<uint8_t> bytes(
        data + 4, data + size < data + 4 + kMaxTape ? data + size : data + 4 + kMaxTape);
    warnings.clear();
    fuzz_write_file(k7, bytes.data(), bytes.size());
    // Bytes that begin like a sound file (a RIFF WAVE or AIFF header) are a recording, not a
    // K7, even in a file named .k7: refused when unreadable, mounted as a sound tape otherwise.
    if (sound_file_kind(*vg5000.front_end, k7.c_str()) != SoundKind::not_sound) {
        FUZZ_CHECK(tape_load_path(vg5000, k7.c_str()));
        FUZZ_CHECK(tape.data == nullptr && (wav_tape.mounted || warnings.size() == 1));
        FUZZ_CHECK(tape_unload(vg5000));
        return 0;
    }

    // Mount it, either way the program does.
    if (flags & 1) {
        FUZZ_CHECK(tape_load_path(vg5000, k7.c_str()));
    } else {
        std::strcpy(tape.path, k7.c_str());
        tape_load(vg5000, false);
    }
    check_invariants();
    FUZZ_CHECK(tape.length == int32_t(bytes.size()) && tape.position == 0 && !tape.modified);
    FUZZ_CHECK(fuzz_same_bytes(tape.data, bytes.data(), bytes.size()));
    FUZZ_CHECK(warnings.empty());
    FUZZ_CHECK(tape_list_files(tape) == model_list(bytes));

    // CLOAD from a position: the rest of the tape arrives, then one end-of-tape warning.
    tape_set_position(vg5000, static_cast<int32_t>(start % (bytes.size() + 1)));
    const size_t from = size_t(tape.position);
    std::vector<uint8_t> loaded = cload();
    FUZZ_CHECK(loaded.size() == bytes.size() - from);
    FUZZ_CHECK(fuzz_same_bytes(loaded.data(), bytes.data() + from, loaded.size()));
    FUZZ_CHECK(tape.position == tape.length + 1);
    FUZZ_CHECK(warnings.size() == 1 && warnings[0] == Msg::end_of_tape);
    // A second CLOAD past the end reads nothing and stays silent.
    FUZZ_CHECK(cload().empty());
    FUZZ_CHECK(warnings.size() == 1);
    check_invariants();

    // Writes through the trap, from where the reading stopped (one past the end) or a position.
    tape.write_protected = (flags & 2) ? 1 : 0;
    config.tape_audible = (flags & 4) != 0;
    if (flags & 8)
        tape_set_position(vg5000, static_cast<int32_t>(start % (bytes.size() + 1)));
    std::vector<uint8_t> expected = bytes;
    int32_t at = tape.position;
    for (int i = 0; i < writes; i++) {
        cpu.A = static_cast<uint8_t>(i * 37 + flags);
        cpu.PC = kTrapWriteByte;
        tape_write_byte(cpu, machine, config, tape, tape_traffic, *front_end);
        if (tape.write_protected) {
            FUZZ_CHECK(cpu.PC == kTrapWriteByte);
            continue;
        }
        FUZZ_CHECK(cpu.PC == (config.tape_audible ? kTrapWriteByte : 0x3ACF));
        if (size_t(at) >= expected.size())
            expected.resize(size_t(at) + 1, 0); // the byte skipped past the end is a zero
        expected[size_t(at)] = cpu.A;
        at++;
        check_invariants();
    }
    if (tape.write_protected) {
        // The recording is refused once, said once.
        FUZZ_CHECK(warnings.size() == size_t(1) + (writes > 0 ? 1 : 0));
        FUZZ_CHECK(!tape.modified);
    }
    FUZZ_CHECK(tape.position == at && tape.length == int32_t(expected.size()));
    FUZZ_CHECK(fuzz_same_bytes(tape.data, expected.data(), expected.size()));
    FUZZ_CHECK(tape_list_files(tape) == model_list(expected));

    // Written back whole, then unloaded.
    FUZZ_CHECK(tape_flush(vg5000));
    FUZZ_CHECK(!tape.modified);
    FUZZ_CHECK(read_file(k7) == expected);
    FUZZ_CHECK(tape_unload(vg5000));
    FUZZ_CHECK(!tape.mounted && tape.data == nullptr && tape.length == 0 && tape.path[0] == '\0');
    FUZZ_CHECK(tape_list_files(tape).empty());
    return 0;
}
