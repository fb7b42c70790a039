// The cassette line on port 0xAF.
#include "media/cassette.h"

#include "machine/machine.h"
#include "media/wav_tape.h"

void cassette_out(uint8_t value)
{
    const int32_t motor = (value & kCassetteMotor) != 0 ? 1 : 0;
    const int32_t output = (value & kCassetteDataOut) != 0 ? 1 : 0;
    if (motor == cassette.motor && output == cassette.output)
        return;
    // The tape moves up to now under the old state, then follows the new one.
    wav_tape_follow(machine.cycle_clock);
    cassette.motor = motor;
    cassette.output = output;
    wav_tape_output_changed();
    cassette_follow_motor();
}

uint8_t cassette_in()
{
    if (!wav_tape.mounted)
        return 0;
    wav_tape_follow(machine.cycle_clock);
    return wav_tape_level_now() ? kCassetteDataIn : 0;
}

void cassette_follow_motor()
{
    machine.instruction_steps = wav_tape.mounted && cassette.motor;
}

void cassette_reset()
{
    wav_tape_follow(machine.cycle_clock);
    cassette.motor = 0;
    cassette.output = 0;
    wav_tape_output_changed();
    cassette_follow_motor();
}
