// Game controller mappings: axis thresholds, buttons and axes to the joystick bits, the inputs
// found by pressing, the joystick bytes they drive, and the mapping's text read back or refused.
#include <gtest/gtest.h>

#include "devices/keyboard.h"
#include "devices/pad_map.h"
#include "machine/machine.h"
#include "support/test_machine.h"
#include "system/key_wiring.h"

namespace {

TEST(PadMap, AxisHalvesCountFromTheThresholdOn)
{
    // clang-format off
    const struct { int16_t value; bool negative, positive; } cases[] = {
        {0, false, false},     {9999, false, false},   {10000, false, true},
        {32767, false, true},  {-9999, false, false},  {-10000, true, false},
        {-32768, true, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        PadState s;
        s.axes[3] = c.value;
        EXPECT_EQ(pad_input_active({PadInputKind::axis_negative, 3}, s, 10000), c.negative)
            << c.value;
        EXPECT_EQ(pad_input_active({PadInputKind::axis_positive, 3}, s, 10000), c.positive)
            << c.value;
        EXPECT_FALSE(pad_input_active({PadInputKind::axis_positive, 2}, s, 10000)) << c.value;
    }
    PadState s;
    s.buttons[7] = true;
    EXPECT_TRUE(pad_input_active({PadInputKind::button, 7}, s, 10000));
    EXPECT_FALSE(pad_input_active({PadInputKind::button, 6}, s, 10000));
    EXPECT_FALSE(pad_input_active({PadInputKind::none, 7}, s, 10000));
    EXPECT_FALSE(pad_input_active({PadInputKind::button, 200}, s, 10000)); // out of range
    EXPECT_FALSE(pad_input_active({PadInputKind::axis_positive, 200}, s, 1));
}

TEST(PadMap, EitherInputOfAnOutputSetsItsBit)
{
    const PadMap map = pad_map_default(1);
    EXPECT_EQ(map.joystick, 1);
    PadState s;
    EXPECT_EQ(pad_map_bits(map, s), 0);
    s.buttons[kPadDpadUp] = true; // north by the d-pad
    EXPECT_EQ(pad_map_bits(map, s), 0x01);
    s.axes[kPadAxisLeftX] = 20000; // and east by the stick
    EXPECT_EQ(pad_map_bits(map, s), 0x03);
    s.buttons[kPadDpadUp] = false;
    s.axes[kPadAxisLeftY] = 30000;                 // south
    s.axes[kPadAxisLeftX] = -kPadDefaultThreshold; // west, exactly at the threshold
    EXPECT_EQ(pad_map_bits(map, s), 0x0C);
    s = PadState{};
    s.buttons[kPadButtonX] = true;
    s.buttons[kPadButtonB] = true;
    EXPECT_EQ(pad_map_bits(map, s), 0x30);
    s.axes[kPadAxisLeftX] = 15000; // below the default threshold...
    EXPECT_EQ(pad_map_bits(map, s), 0x30);
    PadMap low = map;
    low.threshold = 12000; // ...past a lower one
    EXPECT_EQ(pad_map_bits(low, s), 0x32);
}

TEST(PadMap, PressingFindsOnlyWhatMovedFromRest)
{
    PadState rest;
    rest.axes[4] = 32767; // a trigger that rests pulled (some drivers) is not "pressed"
    rest.buttons[9] = true;
    PadState now = rest;
    EXPECT_EQ(pad_first_active(now, rest, 16000), PadInput{});
    now.axes[1] = -20000;
    EXPECT_EQ(pad_first_active(now, rest, 16000), (PadInput{PadInputKind::axis_negative, 1}));
    now.buttons[5] = true; // buttons come first
    EXPECT_EQ(pad_first_active(now, rest, 16000), (PadInput{PadInputKind::button, 5}));
}

TEST(PadMap, BitsDriveTheJoystickBytesAsKeysWould)
{
    machine.ports[kPortJoystick0] = 0xFF;
    machine.ports[kPortJoystick1] = 0xFF;
    pad_apply(key_wiring(vg5000), 0, 0x00, 0x11); // north and button 1 down
    EXPECT_EQ(machine.ports[kPortJoystick0], 0xEE);
    EXPECT_EQ(machine.ports[kPortJoystick1], 0xFF);
    pad_apply(key_wiring(vg5000), 0, 0x11, 0x10); // north up
    EXPECT_EQ(machine.ports[kPortJoystick0], 0xEF);
    // Only what changed is touched: a keypad key holding east on the same joystick stays.
    key_event(key_wiring(vg5000), kMatrixKeyCount + 1, 0);
    EXPECT_EQ(machine.ports[kPortJoystick0], 0xED);
    pad_apply(key_wiring(vg5000), 0, 0x10, 0x00);
    EXPECT_EQ(machine.ports[kPortJoystick0], 0xFD);
    pad_apply(key_wiring(vg5000), 1, 0x00, 0x24); // joystick 1: south and button 2
    EXPECT_EQ(machine.ports[kPortJoystick1], 0xDB);
    pad_apply(key_wiring(vg5000), 2, 0x00, 0x3F); // no such joystick
    EXPECT_EQ(machine.ports[kPortJoystick0], 0xFD);
    EXPECT_EQ(machine.ports[kPortJoystick1], 0xDB);
    machine.ports[kPortJoystick0] = 0xFF;
    machine.ports[kPortJoystick1] = 0xFF;
}

TEST(PadMap, TextReadsBackAndBadTextChangesNothing)
{
    PadMap map = pad_map_default(0);
    EXPECT_EQ(pad_map_text(map), "joystick=0 threshold=16384 north=b11,a1- east=b14,a0+ "
                                 "south=b12,a1+ west=b13,a0- button1=b0,b2 button2=b1,b3");
    map.joystick = 1;
    map.threshold = 9000;
    map.inputs[4][1] = PadInput{};
    map.inputs[5][0] = {PadInputKind::axis_positive, 5};
    PadMap back = pad_map_default(0);
    ASSERT_TRUE(pad_map_from_text(pad_map_text(map), &back));
    EXPECT_EQ(pad_map_text(back), pad_map_text(map));
    EXPECT_EQ(back.inputs[4][1], PadInput{});
    EXPECT_EQ(back.inputs[5][0], (PadInput{PadInputKind::axis_positive, 5}));

    const std::string good = pad_map_text(map);
    const std::string bad[] = {
        "",
        "joystick=2" + good.substr(10),                                  // no such joystick
        good.substr(0, good.find(" button2")),                           // an output missing
        good + " north=b1,b2",                                           // a field twice
        "joystick=1 threshold=999" + good.substr(good.find(" north")),   // threshold too small
        "joystick=1 threshold=40000" + good.substr(good.find(" north")), // too large
        "joystick=1 threshold=9000 north=b32,- east=b14,a0+ south=b12,a1+ west=b13,a0- "
        "button1=b0,- button2=a5+,b3", // button out of range
        "joystick=1 threshold=9000 north=a8+,- east=b14,a0+ south=b12,a1+ west=b13,a0- "
        "button1=b0,- button2=a5+,b3", // axis out of range
        "joystick=1 threshold=9000 north=b1 east=b14,a0+ south=b12,a1+ west=b13,a0- "
        "button1=b0,- button2=a5+,b3", // one input only
        "joystick=1 threshold=9000 north=x1,- east=b14,a0+ south=b12,a1+ west=b13,a0- "
        "button1=b0,- button2=a5+,b3",   // unknown input
        good + " fire=b1,b2",            // unknown field
        "joystick=+1" + good.substr(10), // not a plain number
    };
    for (const std::string& text : bad) {
        PadMap kept = pad_map_default(0);
        EXPECT_FALSE(pad_map_from_text(text, &kept)) << text;
        EXPECT_EQ(pad_map_text(kept), pad_map_text(pad_map_default(0))) << text;
    }
}

} // namespace
