// The cassette line's hold on the scheduler.
#include "media/cassette.h"

#include "machine/machine.h"
#include "media/wav_tape.h"

void cassette_follow_motor(Machine& machine, const CassetteLine& cassette, const WavTape& wav_tape)
{
    machine.instruction_steps = wav_tape.mounted && cassette.motor;
}
