/*
 * Builds the known machine each test starts from and counts the calls its core makes to the front
 * end. The counts sit in one global record, which reaches the callbacks as their user pointer.
 * SetUp settles ROM, configuration and RAM before it installs the counting table and resets.
 */
#include "support/machine_fixture.h"

#include <cstring>

#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "support/test_machine.h"
#include "system/reset.h"
#include "system/scheduler.h"
#include "system/settings_file.h"
#include "system/vg5000.h"

FrontEndCalls front_end_calls;

namespace {

FrontEndCalls& calls(void* user)
{
    return *static_cast<FrontEndCalls*>(user);
}

// Counts what the core asks of its front end into the record its user pointer names.
const FrontEnd kCountingFrontEnd = {
    &front_end_calls,
    [](void* user) { ++calls(user).present; },
    [](void* user) { ++calls(user).status; },
    [](void* user, Msg message) {
        ++calls(user).warnings;
        calls(user).last_warning = static_cast<int>(message);
    },
    [](void* user, FrontEndView view) {
        if (view == FrontEndView::pause_mark)
            ++calls(user).pause_mark;
    },
    kSilentFrontEnd.ask_user,
    kSilentFrontEnd.post_notice,
};

} // namespace

void install_counting_front_end()
{
    front_end_calls = {};
    front_end = &kCountingFrontEnd;
}

void poke(uint16_t address, std::initializer_list<uint8_t> bytes)
{
    // The address is 16 bits wide: poking two bytes at 0xFFFF puts the second at 0x0000.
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
    config.tape_audible = false;
    machine_select_ram(machine, cpu, config);
    run_state = {};
    install_counting_front_end();
    hard_reset(vg5000);
    // Zeroed again so that calls made during the reset stay out of the test's counts.
    front_end_calls = {};
}

void MachineTest::TearDown()
{
    front_end = &kSilentFrontEnd;
    run_state = {};
}
