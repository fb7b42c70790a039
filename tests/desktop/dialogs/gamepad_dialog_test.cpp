// The gamepad set-up page with controllers of the test's own: the live test, inputs set by
// pressing (Escape: none), a mapping per controller saved under its GUID in the desktop
// preferences and handed to the joysticks, Cancel keeping nothing, and the page without any
// controller opened from the Options menu.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/preferences.h"
#include "dialogs/gamepad_dialog.h"
#include "platform/joystick_sdl.h"
#include "support/desktop_fixture.h"
#include "text/messages.h"

namespace {

constexpr char kFirst[] = "03000000de280000ff11000001000000";
constexpr char kSecond[] = "030000005e0400008e02000014010000";

// Two controllers whose state the test sets.
class FakePads : public PadSource {
public:
    std::vector<PadInfo> pads() override { return list; }
    bool read(const std::string& guid, PadState* s) override
    {
        *s = states[guid];
        return true;
    }
    std::vector<PadInfo> list = {{kFirst, "Pad one", 0}, {kSecond, "Pad two", 1}};
    std::map<std::string, PadState> states;
};

class GamepadDialogTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        text_language = 1;
        prefs.pad_maps.clear();
        for (const char* guid : {kFirst, kSecond})
            joystick_set_pad_map(guid, pad_map_default(guid == kFirst ? 0 : 1));
    }
    void TearDown() override
    {
        gamepad_dialog_close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DesktopTest::TearDown();
    }
    GamepadDialog* open()
    {
        gamepad_dialog_open(window_, &pads_);
        return gamepad_dialog();
    }
    template <class W>
    W* child(const QString& name)
    {
        W* w = gamepad_dialog()->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    uint8_t lights()
    {
        gamepad_dialog()->poll();
        uint8_t bits = 0;
        for (int o = 0; o < kPadOutputCount; ++o)
            if (child<QLabel>(QString("light%1").arg(o))->property("lit").toBool())
                bits |= uint8_t(1 << o);
        return bits;
    }
    QString input_text(int output, int which)
    {
        return child<QPushButton>(QString("input%1_%2").arg(output).arg(which))->text();
    }
    FakePads pads_;
};

TEST_F(GamepadDialogTest, LiveTestLightsWhatTheControllerHolds)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(gamepad_dialog()->windowTitle(), "TARVIK - Gamepads");
    EXPECT_EQ(lights(), 0);
    PadState& s = pads_.states[kFirst];
    s.buttons[kPadDpadUp] = true;
    EXPECT_EQ(lights(), 0x01);
    s.axes[kPadAxisLeftX] = 15000; // short of half way
    EXPECT_EQ(lights(), 0x01);
    s.axes[kPadAxisLeftX] = 20000;
    s.buttons[kPadButtonY] = true;
    EXPECT_EQ(lights(), 0x23);
    // A lower threshold lets the smaller push through.
    s.axes[kPadAxisLeftX] = 15000;
    child<QSpinBox>("threshold")->setValue(40);
    EXPECT_EQ(lights(), 0x23);
    // The other controller's state is its own.
    QComboBox* pad = child<QComboBox>("controller");
    pad->setCurrentIndex(1);
    emit pad->activated(1);
    EXPECT_EQ(lights(), 0);
    EXPECT_EQ(child<QComboBox>("joystick")->currentIndex(), 1); // the second drives joystick 1
}

TEST_F(GamepadDialogTest, PressingSetsInputsAndOkSavesEachControllerByItsGuid)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(input_text(0, 0), "b11");
    PadState& s = pads_.states[kFirst];
    s.axes[4] = 32767; // held when setting begins: not taken
    child<QPushButton>("input0_0")->click();
    EXPECT_EQ(input_text(0, 0), "...");
    EXPECT_EQ(child<QLabel>("note")->text(), QString::fromUtf8(message_text(Msg::pad_listening)));
    gamepad_dialog()->poll();
    EXPECT_EQ(input_text(0, 0), "...");
    s.buttons[3] = true;
    gamepad_dialog()->poll();
    EXPECT_EQ(input_text(0, 0), "b3");
    EXPECT_EQ(gamepad_dialog()->shown_map().inputs[0][0], (PadInput{PadInputKind::button, 3}));
    s = PadState{};

    // Escape while setting: no input.
    child<QPushButton>("input0_1")->click();
    QTest::keyClick(gamepad_dialog(), Qt::Key_Escape);
    EXPECT_TRUE(gamepad_dialog()->isVisible()); // Escape did not close the page
    EXPECT_EQ(input_text(0, 1), QString::fromUtf8("\u2014"));

    // The second controller: an axis for button 1, and joystick 0.
    QComboBox* pad = child<QComboBox>("controller");
    pad->setCurrentIndex(1);
    emit pad->activated(1);
    child<QPushButton>("input4_0")->click();
    pads_.states[kSecond].axes[5] = 30000;
    gamepad_dialog()->poll();
    EXPECT_EQ(input_text(4, 0), "a5+");
    QComboBox* joystick = child<QComboBox>("joystick");
    joystick->setCurrentIndex(0);
    emit joystick->activated(0);
    // Back on the first: its changes are still there.
    pad->setCurrentIndex(0);
    emit pad->activated(0);
    EXPECT_EQ(input_text(0, 0), "b3");

    child<QDialogButtonBox>(QString())->button(QDialogButtonBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gamepad_dialog(), nullptr);
    PadMap first = pad_map_default(0), second = pad_map_default(1);
    first.inputs[0][0] = {PadInputKind::button, 3};
    first.inputs[0][1] = PadInput{};
    second.inputs[4][0] = {PadInputKind::axis_positive, 5};
    second.joystick = 0;
    EXPECT_EQ(prefs.pad_maps.value(kFirst).toStdString(), pad_map_text(first));
    EXPECT_EQ(prefs.pad_maps.value(kSecond).toStdString(), pad_map_text(second));
    EXPECT_EQ(pad_map_text(joystick_pad_map(kFirst, 0)), pad_map_text(first));
    EXPECT_EQ(pad_map_text(joystick_pad_map(kSecond, 1)), pad_map_text(second));

    // In the preferences file, and shown again from it.
    prefs.pad_maps.clear();
    preferences_load();
    EXPECT_EQ(prefs.pad_maps.value(kFirst).toStdString(), pad_map_text(first));
    EXPECT_EQ(prefs.pad_maps.value(kSecond).toStdString(), pad_map_text(second));
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(input_text(0, 0), "b3");
    EXPECT_EQ(input_text(0, 1), QString::fromUtf8("\u2014"));
    // Defaults puts the controller back to the default of its place.
    child<QPushButton>("defaults")->click();
    EXPECT_EQ(input_text(0, 0), "b11");
}

TEST_F(GamepadDialogTest, CancelKeepsNothingAndABadSavedMappingIsTheDefault)
{
    prefs.pad_maps[kFirst] = "joystick=7 nonsense";
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(input_text(0, 0), "b11");
    child<QPushButton>("input0_0")->click();
    pads_.states[kFirst].buttons[2] = true;
    gamepad_dialog()->poll();
    EXPECT_EQ(input_text(0, 0), "b2");
    gamepad_dialog_close();
    EXPECT_EQ(prefs.pad_maps.value(kFirst), "joystick=7 nonsense");
    EXPECT_FALSE(prefs.pad_maps.contains(kSecond));
    EXPECT_EQ(pad_map_text(joystick_pad_map(kFirst, 0)), pad_map_text(pad_map_default(0)));
}

TEST_F(GamepadDialogTest, OptionsMenuOpensThePageWhichSaysWhenNoControllerIsThere)
{
    window_->apply_language();
    EXPECT_EQ(window_->action(Command::gamepads)->text(), "Gamepads...");
    window_->run_command(Command::gamepads); // the SDL controllers: none here
    ASSERT_NE(gamepad_dialog(), nullptr);
    EXPECT_EQ(child<QLabel>("note")->text(), QString::fromUtf8(message_text(Msg::pad_none)));
    EXPECT_FALSE(child<QPushButton>("input0_0")->isEnabled());
    EXPECT_FALSE(child<QComboBox>("controller")->isEnabled());
    gamepad_dialog()->poll();
    EXPECT_EQ(lights(), 0);
}

} // namespace
