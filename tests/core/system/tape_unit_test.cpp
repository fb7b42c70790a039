// The tape unit works on the machine it is given: two machines hold two tapes, each read,
// moved, unmounted and driven through its own cassette port without the other noticing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "media/tape.h"
#include "support/scratch_dir.h"
#include "system/cassette_port.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"

namespace {

// The byte the ROM's read routine gets from machine m's tape.
uint8_t read_byte(Vg5000& m)
{
    tape_read_byte(m.cpu, m.tape, m.tape_traffic, *m.front_end);
    return m.cpu.A;
}

} // namespace

TEST(TapeUnit, TwoMachinesEachWorkOnTheirOwnTape)
{
    ScratchDir dir;
    write_file("one.k7", {0x11, 0x12, 0x13});
    write_file("two.k7", {0x21, 0x22});
    write_file("new.wav", {});
    auto one = std::make_unique<Vg5000>();
    auto two = std::make_unique<Vg5000>();

    ASSERT_TRUE(tape_load_path(*one, "one.k7"));
    ASSERT_TRUE(tape_load_path(*two, "two.k7"));
    EXPECT_EQ(tape_file_name_part(one->tape.path), "one.k7");
    EXPECT_EQ(tape_file_name_part(two->tape.path), "two.k7");
    EXPECT_EQ(read_byte(*one), 0x11);
    EXPECT_EQ(read_byte(*two), 0x21);

    tape_set_position(*one, 2);
    EXPECT_EQ(read_byte(*one), 0x13);
    EXPECT_EQ(two->tape.position, 1);
    EXPECT_EQ(one->tape_traffic.bytes_read, 2u);
    EXPECT_EQ(two->tape_traffic.bytes_read, 1u);

    // A sound tape in one machine: the other's motor finds none.
    ASSERT_TRUE(tape_load_path(*one, "new.wav"));
    ASSERT_TRUE(one->wav_tape.mounted);
    cassette_out(*one, kCassetteMotor);
    cassette_out(*two, kCassetteMotor);
    EXPECT_FALSE(two->wav_tape.mounted);

    ASSERT_TRUE(tape_unload(*one));
    EXPECT_FALSE(one->tape.mounted);
    EXPECT_TRUE(two->tape.mounted);
    EXPECT_EQ(read_byte(*two), 0x22);
    ASSERT_TRUE(tape_unload(*two));
}
