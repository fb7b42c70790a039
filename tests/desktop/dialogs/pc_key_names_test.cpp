// Every PC key code the platform can report has a name to show; other codes have none.
#include "devices/pc_key_names.h"

#include <gtest/gtest.h>

#include "devices/pc_keys.h"
#include "platform/pc_keys_qt.h"

namespace {

TEST(PcKeyNames, EveryReportedKeyHasAName)
{
    for (unsigned evdev = 1; evdev < 256; ++evdev) {
        const unsigned code = pc_code_from_evdev(evdev);
        // 85 is the Japanese Zenkaku key, which has no set-1 code of its own.
        if (code != 0 && evdev != 85) {
            EXPECT_NE(pc_key_name(code), nullptr) << "Linux key " << evdev;
        }
    }
    for (int base : {0, 0x01000000}) {
        for (int key = base; key < base + 0x1000; ++key) {
            if (const unsigned code = pc_code_from_qt_key(key)) {
                EXPECT_NE(pc_key_name(code), nullptr) << "Qt key " << std::hex << key;
            }
        }
    }
}

TEST(PcKeyNames, NamesByPlaceOnAnAzertyKeyboard)
{
    struct Case {
        unsigned code;
        const char* name;
    };
    // clang-format off
    const Case cases[] = {
        {0x010, "A"}, {0x01E, "Q"}, {0x02C, "W"}, {0x028, "Ù"}, {0x02A, "Left Shift"},
        {0x036, "Right Shift"}, {0x04C, "Num 5"}, {0x11C, "Num Enter"}, {0x147, "Home"},
        {0x045, "Pause"}, {0x145, "Num Lock"}, {0x210, "A"},   // bits above 8 are not the code
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_STREQ(pc_key_name(c.code), c.name) << std::hex << c.code;
    for (unsigned none : {0x000u, 0x0FFu, 0x100u, 0x1FFu})
        EXPECT_EQ(pc_key_name(none), nullptr) << std::hex << none;
}

} // namespace
