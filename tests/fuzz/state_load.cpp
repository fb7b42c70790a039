// Fuzz target: machine_state_restore on damaged states. An input whose first byte is even is
// given whole (foreign, cut, torn bytes); otherwise its bytes are (offset, value) triples laid
// over a valid state of a machine that has run, whose digest is then made right again, so
// that the reader's own checks meet wrong values rather than only the digest.
//
// A refused state must leave the machine exactly as it was (every byte of its state). An
// accepted one must give the same bytes back, and the machine must run on from it and give
// the same state as a second machine restored from the same bytes and run as long.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_support.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "system/machine_state.h"
#include "system/reset.h"
#include "system/settings_file.h"
#include "system/vg5000.h"
#include "z80/z80.h"

namespace {

std::vector<uint8_t> template_state; // the running machine's state, the base of laid inputs
std::unique_ptr<Vg5000> first;       // the machine every input is restored into
std::unique_ptr<Vg5000> second;      // the machine the accepted states are restored into too

// Runs m's processor as the scheduler's audio steps would, without the row steps' drawing.
void run(Vg5000& m)
{
    for (int i = 0; i < 4; i++)
        z80_execute(m.cpu, 181);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_scratch_dir();
    first = std::make_unique<Vg5000>();
    fuzz_prepare_machine(*first);
    second = std::make_unique<Vg5000>();
    fuzz_prepare_machine(*second);
    run(*first);
    template_state = machine_state_bytes(*first);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FUZZ_CHECK(machine_state_restore(*first, template_state.data(), template_state.size()) ==
               MachineStateResult::loaded);
    const std::vector<uint8_t> state = fuzz_file_input(data, size, template_state);
    const MachineStateResult r = machine_state_restore(*first, state.data(), state.size());
    if (r != MachineStateResult::loaded) {
        FUZZ_CHECK(machine_state_bytes(*first) == template_state);
        return 0;
    }
    FUZZ_CHECK(machine_state_bytes(*first) == state);
    FUZZ_CHECK(machine_state_restore(*second, state.data(), state.size()) ==
               MachineStateResult::loaded);
    run(*first);
    run(*second);
    FUZZ_CHECK(machine_state_bytes(*first) == machine_state_bytes(*second));
    return 0;
}
