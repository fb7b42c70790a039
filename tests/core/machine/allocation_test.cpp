// The emulation loop allocates nothing: one emulated second of BASIC 1.1 (processor,
// scheduler, row rendering, presentation calls) counted through the global operator new.
#include <cstdlib>
#include <new>

#include "machine/config.h"
#include "support/basic_boot.h"
#include "support/machine_fixture.h"
#include "support/test_machine.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/settings_file.h"
#include "system/vg5000.h"

namespace {
int allocations = 0; // operator new calls since the test last cleared the count
}

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size > 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

TEST_F(MachineTest, RunningTheMachineAllocatesNothing)
{
    TARVIK_LOAD_BASIC_ROM();
    config.rom_version = 1;
    hard_reset(vg5000);
    allocations = 0;
    for (int i = 0; i < 22050; ++i)
        run_cycles(vg5000, 181);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(front_end_calls.present, 49); // 3,991,050 cycles of 79,980-cycle frames
}

} // namespace
