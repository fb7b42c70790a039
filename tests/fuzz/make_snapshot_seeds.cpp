// Writes the seed snapshots of the snapshot_load fuzz target into the directory given as the
// only argument: valid snapshots made by snapshot_save from a few machine states (no tape, a
// mounted modified tape read past its end, an 80-column screen), in the target's compact form
// (snapshot_compact.h), remade whenever the format changes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devices/display.h"
#include "devices/key_sim.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"
#include "ef9345/screen_buffer.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/snapshot_compact.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "media/tape.h"
#include "support/test_machine.h"
#include "system/settings_file.h"
#include "system/snapshot.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

void base_machine()
{
    text_language = 1;
    config.rom_version = 1;
    config.cpu_khz = 4000;
    display.zoom_width = 200;
    display.zoom_height = 150;
    config.tape_audible = true;
    machine.ram_top = 0xBFFF;
    machine_map_memory(machine, cpu);
    for (int i = 0; i < kRamSize; i++)
        machine.ram[i] = static_cast<uint8_t>(i * 7);
    for (int i = 0; i < kVramSize; i++)
        ef9345.vram[i] = static_cast<uint8_t>(i >> 3);
    cpu.PC = 0x1234;
    cpu.SP = 0x7F00;
    cpu.iff = IFF1 | IFF2 | IM1;
    ef9345.pat = 0xF7;
    ef9345.ror = 0x08;
    palette_build(screen, render_tracking);
    std::strcpy(key_sim.text_path, "/tmp/listing.txt");
}

bool save(const std::string& dir, const char* name)
{
    const std::string path = dir + "/" + name;
    if (!snapshot_save(vg5000, path.c_str())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    const std::vector<uint8_t> compact = snapshot_compact(read_file(path));
    fuzz_write_file(path, compact.data(), compact.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s directory\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    base_machine();
    bool ok = save(dir, "no-tape.mrx");

    static uint8_t bytes[300];
    for (int i = 0; i < 300; i++)
        bytes[i] = static_cast<uint8_t>(i < 10 ? 0xD3 : i);
    tape.data = bytes;
    tape.mounted = true;
    tape.length = 300;
    tape.capacity = 300;
    tape.position = 301;
    tape.modified = true;
    tape.write_protected = false;
    std::strcpy(tape.path, "/tmp/game.k7");
    ok = save(dir, "tape.mrx") && ok;

    tape.position = 0;
    tape.modified = false;
    ef9345.tgs = 0xC0;
    ef9345.pat = 0x00;
    ef9345.ror = 0xFF;
    cpu.iff = HALTED | IM2;
    machine.ram_top = 0xFFFF;
    machine_map_memory(machine, cpu);
    ok = save(dir, "col80.mrx") && ok;
    tape.data = nullptr;
    return ok ? 0 : 1;
}
