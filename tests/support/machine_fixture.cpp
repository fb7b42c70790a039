#include "support/machine_fixture.h"

#include <cstring>

#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "machine/scheduler.h"
#include "system/reset.h"
#include "system/settings_file.h"

FrontEndCalls front_end_calls;

void install_counting_front_end()
{
    front_end_calls = {};
    front_end.screen_present = [] { ++front_end_calls.present; };
    front_end.status_update = [] { ++front_end_calls.status; };
    front_end.post_warning = [](Msg message) {
        ++front_end_calls.warnings;
        front_end_calls.last_warning = static_cast<int>(message);
    };
    front_end.refresh = [](FrontEndView view) {
        if (view == FrontEndView::pause_mark)
            ++front_end_calls.pause_mark;
    };
}

void poke(uint16_t address, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes)
        mem_write(cpu, address++, b);
}

void MachineTest::SetUp()
{
    std::memset(machine.rom_images, 0, sizeof machine.rom_images);
    machine.rom_usable[0] = machine.rom_usable[1] = false;
    config.rom_version = 1;
    config.ram_expansion = 0;
    config.cpu_khz = 4000;
    config.tape_audible = 0;
    machine_select_ram(machine, cpu, config);
    run_state = {};
    install_counting_front_end();
    hard_reset();
    front_end_calls = {};
}

void MachineTest::TearDown()
{
    front_end_reset();
    run_state = {};
}
