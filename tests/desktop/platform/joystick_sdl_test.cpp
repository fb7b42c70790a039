// SDL game controllers on the VG5000 joysticks, with a virtual controller of SDL's own: found
// by the scan and listed by its GUID, its buttons and axes through the default mapping and
// through one set for its GUID, and what it held let go when it is unplugged.
#include <SDL.h>

#include <gtest/gtest.h>

#include "devices/pad_map.h"
#include "machine/machine.h"
#include "platform/joystick_sdl.h"
#include "support/test_machine.h"
#include "system/vg5000.h"

namespace {

constexpr int kScanPolls = 501; // polls that are sure to include a scan

class JoystickSdlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine.ports[kPortJoystick0] = 0xFF;
        machine.ports[kPortJoystick1] = 0xFF;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        const int index =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        virtual_ = SDL_JoystickOpen(index);
        ASSERT_NE(virtual_, nullptr) << SDL_GetError();
        joystick_capture(vg5000);
    }
    void TearDown() override
    {
        if (virtual_ != nullptr) {
            SDL_JoystickClose(virtual_);
            SDL_JoystickDetachVirtual(0);
        }
        joystick_release(vg5000);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        machine.ports[kPortJoystick0] = 0xFF;
        machine.ports[kPortJoystick1] = 0xFF;
    }
    SDL_Joystick* virtual_ = nullptr;
};

TEST_F(JoystickSdlTest, VirtualControllerDrivesItsJoystickThroughItsMapping)
{
    const std::vector<PadInfo> pads = sdl_pad_source().pads();
    ASSERT_EQ(pads.size(), 1u);
    const std::string guid = pads[0].guid;
    EXPECT_EQ(guid.size(), 32u);
    EXPECT_EQ(pads[0].place, 0);

    SDL_JoystickSetVirtualButton(virtual_, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    SDL_JoystickSetVirtualAxis(virtual_, SDL_CONTROLLER_AXIS_LEFTX, 30000);
    joystick_poll(vg5000);
    EXPECT_EQ(machine.ports[kPortJoystick0], 0xFC); // north and east
    EXPECT_EQ(machine.ports[kPortJoystick1], 0xFF);
    PadState state;
    ASSERT_TRUE(sdl_pad_source().read(guid, &state));
    EXPECT_TRUE(state.buttons[kPadDpadUp]);
    EXPECT_EQ(sdl_pad_source().input_name({PadInputKind::button, kPadDpadUp}), "dpup");
    EXPECT_EQ(sdl_pad_source().input_name({PadInputKind::axis_negative, kPadAxisLeftX}), "leftx-");

    // A mapping set for its GUID: joystick 1, button 1 on the right shoulder.
    PadMap map = pad_map_default(1);
    map.inputs[4][0] = {PadInputKind::button, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};
    joystick_set_pad_map(guid, map);
    SDL_JoystickSetVirtualButton(virtual_, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    joystick_poll(vg5000);
    EXPECT_EQ(machine.ports[kPortJoystick0], 0xFF); // let go on the joystick it left
    EXPECT_EQ(machine.ports[kPortJoystick1], 0xEC); // north, east, button 1

    // Unplugged: what it held is let go.
    SDL_JoystickClose(virtual_);
    virtual_ = nullptr;
    SDL_JoystickDetachVirtual(0);
    for (int i = 0; i < kScanPolls; ++i)
        joystick_poll(vg5000);
    EXPECT_EQ(machine.ports[kPortJoystick1], 0xFF);
    EXPECT_TRUE(sdl_pad_source().pads().empty());
    joystick_set_pad_map(guid, pad_map_default(0));
}

} // namespace
