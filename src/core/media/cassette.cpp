// The cassette line's hold on the scheduler.
#include "media/cassette.h"

#include "machine/machine.h"
#include "media/wav_tape.h"

// The parameters are named as the parts are still named by the code not yet given them
// (the references into the process's machine): here they are the parts passed in.
#pragma GCC diagnostic ignored "-Wshadow"

void cassette_follow_motor(Machine& machine, const CassetteLine& cassette, const WavTape& wav_tape)
{
    machine.instruction_steps = wav_tape.mounted && cassette.motor;
}
