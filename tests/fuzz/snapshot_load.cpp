// Fuzz target: snapshot_load on arbitrary file contents, given whole (short, damaged files) or
// in the compact form of snapshot_compact.h (the checked fields over a template file).
//
// Every input starts from the same machine: a mounted tape, patterned RAM and video memory,
// set registers. A refused file must leave every record exactly as it was (settings, machine,
// processor, video chip, palette, tape and its bytes, typing path). An accepted file must give
// a machine within the ranges the rest of the program relies on, save back to the same bytes
// (apart from the fields the reader skips), and survive tape traffic and some running; its
// whole state restored into a second machine must run on exactly as it does, frame after
// frame, picture and state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devices/display.h"
#include "devices/key_sim.h"
#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"
#include "ef9345/screen_buffer.h"
#include "fuzz/fuzz_continues.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/snapshot_compact.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/tape.h"
#include "support/test_machine.h"
#include "system/machine_state.h"
#include "system/reset.h"
#include "system/settings_file.h"
#include "system/snapshot.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "z80/z80.h"

namespace {

// Byte ranges of a snapshot that the reader skips or does not apply, so a saved copy of a
// restored file may differ there: the stamp, the 128 bytes after the palette, the full-screen
// flag (kept as the window is) and the reserved word.
struct Skipped {
    size_t at, size;
};
constexpr size_t kPalette = 65605;
constexpr size_t kWriteProtected = 65805;
constexpr size_t kTapePath = 65829;
constexpr size_t kTextPath = 66089;
constexpr size_t kPathField = 260;
constexpr Skipped kSkipped[] = {{0, 4}, {kPalette + 64, 128}, {65797, 4}, {65801, 4}};

// The records a refused file must not touch, as bytes.
struct State {
    SettingsFields settings;
    Machine machine;
    Z80Cpu cpu;
    Ef9345 ef9345;
    uint32_t palette[16];
    TapeImage tape;
    std::vector<uint8_t> tape_bytes;
    char text_path[sizeof key_sim.text_path];
    DisplayState display;
};

State baseline;
std::vector<uint8_t> template_header; // the baseline machine's snapshot, for compact inputs
std::string input_path;
std::string output_path;

void capture(State& s)
{
    s.settings = settings_gather(vg5000);
    std::memcpy(&s.machine, &machine, sizeof machine);
    s.cpu = cpu;
    std::memcpy(&s.ef9345, &ef9345, sizeof ef9345);
    std::memcpy(s.palette, screen.palette, sizeof s.palette);
    std::memcpy(&s.tape, &tape, sizeof tape);
    s.tape_bytes.assign(tape.data, tape.data + tape.capacity);
    std::memcpy(s.text_path, key_sim.text_path, sizeof s.text_path);
    std::memcpy(&s.display, &display, sizeof display);
}

void restore(const State& s)
{
    std::free(tape.data);
    settings_scatter(vg5000, s.settings);
    std::memcpy(&machine, &s.machine, sizeof machine);
    static_cast<Z80Cpu&>(cpu) = s.cpu;
    std::memcpy(&ef9345, &s.ef9345, sizeof ef9345);
    std::memcpy(screen.palette, s.palette, sizeof s.palette);
    std::memcpy(&tape, &s.tape, sizeof tape);
    tape.data = static_cast<uint8_t*>(std::malloc(s.tape_bytes.size()));
    std::memcpy(tape.data, s.tape_bytes.data(), s.tape_bytes.size());
    std::memcpy(key_sim.text_path, s.text_path, sizeof s.text_path);
    std::memcpy(&display, &s.display, sizeof display);
}

void check_unchanged()
{
    const SettingsFields now = settings_gather(vg5000);
    FUZZ_CHECK(std::memcmp(&now, &baseline.settings, sizeof now) == 0);
    FUZZ_CHECK(std::memcmp(&machine, &baseline.machine, sizeof machine) == 0);
    FUZZ_CHECK(std::memcmp(static_cast<Z80Cpu*>(&cpu), &baseline.cpu, sizeof(Z80Cpu)) == 0);
    FUZZ_CHECK(std::memcmp(&ef9345, &baseline.ef9345, sizeof ef9345) == 0);
    FUZZ_CHECK(std::memcmp(screen.palette, baseline.palette, sizeof screen.palette) == 0);
    TapeImage t = tape;
    t.data = baseline.tape.data; // a fresh copy of the same bytes
    FUZZ_CHECK(std::memcmp(&t, &baseline.tape, sizeof t) == 0);
    FUZZ_CHECK(std::memcmp(tape.data, baseline.tape_bytes.data(), baseline.tape_bytes.size()) == 0);
    FUZZ_CHECK(std::memcmp(key_sim.text_path, baseline.text_path, sizeof key_sim.text_path) == 0);
    FUZZ_CHECK(std::memcmp(&display, &baseline.display, sizeof display) == 0);
}

bool terminated(const char* field, size_t size)
{
    return std::memchr(field, 0, size) != nullptr;
}

void check_machine_in_range()
{
    FUZZ_CHECK(text_language == 0 || text_language == 1);
    FUZZ_CHECK(config.rom_version == 0 || config.rom_version == 1);
    FUZZ_CHECK(config.cpu_khz >= 400 && config.cpu_khz <= 40000);
    FUZZ_CHECK(machine.ram_top == 0x7FFF || machine.ram_top == 0xBFFF || machine.ram_top == 0xFFFF);
    FUZZ_CHECK(config.ram_expansion == (machine.ram_top - 0x7FFF) / 0x4000);
    FUZZ_CHECK((cpu.iff & 0x50) == 0 && (cpu.iff & (IM1 | IM2)) != (IM1 | IM2));
    FUZZ_CHECK(!tape.mounted || tape.mounted);
    FUZZ_CHECK(!tape.modified || tape.modified);
    FUZZ_CHECK(!tape.write_protected || tape.write_protected);
    if (tape.mounted) {
        FUZZ_CHECK(tape.data != nullptr);
        FUZZ_CHECK(tape.length >= 0 && tape.position >= 0);
        FUZZ_CHECK(tape.position <= tape.length + 1 && tape.length + 1 <= tape.capacity);
        FUZZ_CHECK(tape.path[0] != '\0');
    } else {
        FUZZ_CHECK(tape.data == nullptr && tape.length == 0 && tape.position == 0 &&
                   !tape.modified);
    }
    FUZZ_CHECK(terminated(tape.path, sizeof tape.path));
    FUZZ_CHECK(terminated(key_sim.text_path, sizeof key_sim.text_path));
}

// Saving the restored machine gives the file back, apart from what the reader skips. A
// snapshot that names a sound tape ("WAV1" in the reserved block) holds no tape bytes: the unit
// then holds that file if it could be mounted again, else nothing, so only that is checked.
void check_round_trip(const uint8_t* data, size_t size)
{
    if (size >= 65805 && std::memcmp(data + 65801, "WAV1", 4) == 0) {
        FUZZ_CHECK(!tape.mounted ||
                   std::strncmp(tape.path, reinterpret_cast<const char*>(data + kTapePath),
                                kPathField) == 0);
        return;
    }
    FUZZ_CHECK(snapshot_save(vg5000, output_path.c_str()));
    std::vector<uint8_t> saved = read_file(output_path);
    std::vector<uint8_t> given(data, data + size);
    FUZZ_CHECK(saved.size() == given.size());
    for (const Skipped& s : kSkipped) {
        std::memset(saved.data() + s.at, 0, s.size);
        std::memset(given.data() + s.at, 0, s.size);
    }
    // A mounted tape comes back protected (its file was never chosen by this user): the saved
    // protection is 1 whatever the file said.
    if (tape.mounted) {
        FUZZ_CHECK(saved[kWriteProtected] == 1 && tape.write_protected);
        std::memset(saved.data() + kWriteProtected, 0, 4);
        std::memset(given.data() + kWriteProtected, 0, 4);
    }
    for (size_t field : {kTapePath, kTextPath}) {
        const size_t used =
            strnlen(reinterpret_cast<const char*>(given.data() + field), kPathField);
        std::memset(saved.data() + field + used, 0, kPathField - used);
        std::memset(given.data() + field + used, 0, kPathField - used);
    }
    FUZZ_CHECK(saved == given);
}

// The restored machine runs: tape traffic through the traps, then the processor for a few
// lines' worth of cycles on the restored memory, ports and video chip registers. The picture
// is not drawn: drawing any video memory and registers is the ef9345 target's work, and here
// it would take nearly all the time of every input.
void exercise()
{
    tape_list_files(tape);
    for (int i = 0; i < 3; i++) {
        const uint16_t pc = cpu.PC;
        tape_read_byte(cpu, tape, tape_traffic, *front_end);
        cpu.A = static_cast<uint8_t>(0x41 + i);
        tape_write_byte(cpu, machine, config, tape, tape_traffic, *front_end);
        cpu.PC = pc;
        check_machine_in_range();
    }
    tape_set_position(vg5000, tape.length + 7);
    FUZZ_CHECK(tape.position == tape.length);
    z80_execute(cpu, 4 * 181);
    // Nothing may write the restored tape to the file its snapshot names.
    tape.modified = false;
}

std::unique_ptr<Vg5000> second; // restored from the restored machine's state
constexpr int kContinueFrames = 2;

// The restored machine's whole state, restored into a second machine (holding the same tape,
// whose file the state names but this target never writes), runs on exactly as this one, its
// picture drawn.
void check_continues()
{
    std::free(second->tape.data);
    second->tape = tape;
    second->tape.lock_fd = -1;
    second->tape.data = nullptr;
    if (tape.mounted) {
        second->tape.data = static_cast<uint8_t*>(std::malloc(size_t(tape.capacity) + 1));
        std::memcpy(second->tape.data, tape.data, size_t(tape.capacity));
    }
    std::memcpy(second->machine.rom_images, machine.rom_images, sizeof machine.rom_images);
    second->machine.rom_usable[0] = second->machine.rom_usable[1] = true;
    machine.rom_usable[0] = machine.rom_usable[1] = true;
    fuzz_check_continues(vg5000, *second, kContinueFrames);
    tape.modified = false;
    second->tape.modified = false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string& dir = fuzz_scratch_dir();
    start_dir = dir + "/";
    input_path = dir + "/input.mrx";
    output_path = dir + "/saved.mrx";
    front_end = &kSilentFrontEnd; // every question answered "no": no restored tape is written back

    // A ROM of NOPs with the cassette traps patched in, and a machine that differs from a
    // hard reset everywhere a partial restore would show.
    settings_defaults(vg5000);
    text_language = 1;
    config.ram_expansion = 2;
    display.zoom_width = 150;
    machine_select_ram(machine, cpu, config);
    const std::string k7 = dir + "/baseline.k7";
    std::vector<uint8_t> bytes(1000);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<uint8_t>(i * 13);
    fuzz_write_file(k7, bytes.data(), bytes.size());
    std::strcpy(tape.path, k7.c_str());
    hard_reset(vg5000);
    FUZZ_CHECK(tape.mounted);
    tape.position = 123;
    tape.write_protected = false;
    for (int i = 0; i < kRamSize; i++)
        machine.ram[i] = static_cast<uint8_t>(i * 3 + 1);
    for (int i = 0; i < kVramSize; i++)
        ef9345.vram[i] = static_cast<uint8_t>(i * 5 + 2);
    cpu.BC = 0x1122;
    cpu.PC = 0x4567;
    cpu.iff = IFF1 | IFF2 | IM1;
    ef9345.reg[6] = 0x08;
    ef9345.pat = 0xF7;
    ef9345.ror = 0x08;
    ef9345_select_mode(ef9345, render_tracking);
    std::strcpy(key_sim.text_path, "listing.txt");
    capture(baseline);
    FUZZ_CHECK(snapshot_save(vg5000, output_path.c_str()));
    template_header = read_file(output_path);
    FUZZ_CHECK(template_header.size() >= kCompactHeaderSize &&
               kCompactHeaderSize == size_t(kSnapshotHeaderSize));
    template_header.resize(kCompactHeaderSize);
    second = std::make_unique<Vg5000>();
    second->front_end = &kSilentFrontEnd;
    // Its glyph sets, built as loading the ROM images builds them.
    ef9345_set_chargen(second->ef9345, second->charsets, second->render_tracking, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    restore(baseline);
    const std::vector<uint8_t> file = snapshot_expand(data, size, template_header);
    fuzz_write_file(input_path, file.data(), file.size());
    const SnapshotResult result = snapshot_load(vg5000, input_path.c_str());
    if (result != kSnapshotLoaded) {
        FUZZ_CHECK(snapshot_refused(result) && result != kSnapshotTapeUnsaved);
        check_unchanged();
        return 0;
    }
    FUZZ_CHECK(file.size() >= size_t(kSnapshotHeaderSize));
    check_machine_in_range();
    check_round_trip(file.data(), file.size());
    exercise();
    check_continues();
    return 0;
}
