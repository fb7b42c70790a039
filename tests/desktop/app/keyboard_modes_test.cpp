// Host keys in the main window: the characters mode turning host text into VG5000 key
// combinations whatever the host's modifiers, the positions mode through the key map, the
// joysticks' keypad in both, the mode remembered, and every key released when a menu, a popup
// or another window takes the keyboard. The emulation timer is not running here, so the key
// queue plays each step at once.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/preferences.h"
#include "devices/key_sim.h"
#include "devices/keyboard.h"
#include "ef9345/screen_text.h"
#include "machine/machine.h"
#include "support/basic_boot.h"
#include "support/desktop_fixture.h"
#include "support/test_machine.h"
#include "system/key_sim_steps.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "widgets/screen_view.h"
#include "z80/z80.h"

namespace {

constexpr int kCtrl = 0, kOne = 1, kThree = 3, kSeven = 7, kA = 22, kQ = 35, kEff = 46, kRet = 55,
              kGauche = 61, kShift = 58;

// The VG5000 keys down on the matrix (DELTA has no place there).
std::set<int> keys_down()
{
    std::set<int> down;
    for (int i = 0; i < kMatrixKeyCount; ++i) {
        const uint8_t code = kKeyMatrixCodes[i];
        if (i != kDeltaKey && i != 60 &&
            (machine.ports[0x80 + (code >> 4)] & (1u << (code & 7))) == 0)
            down.insert(i);
    }
    return down;
}

class KeyboardModesTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        start_machine();
    }
    // A host key event as the window system gives it: Qt key, modifiers, text, Linux key number.
    void send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text,
              unsigned evdev = 0)
    {
        QKeyEvent e(type, key, modifiers, evdev ? evdev + 8 : 0, 0, 0, text);
        QApplication::sendEvent(window_, &e);
    }
};

TEST_F(KeyboardModesTest, CharactersTypeWhatTheHostLayoutProduces)
{
    ASSERT_EQ(prefs.keyboard_mode, KeyboardMode::characters); // the default
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::set<int> down; // VG5000 keys down while the host key is
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier,
                                ctrl = Qt::ControlModifier;
    // clang-format off
    const Case cases[] = {
        {"a", Qt::Key_A, none, "a", {kA}},
        {"A", Qt::Key_A, shift, "A", {kA, kShift}},
        {"1 on QWERTY", Qt::Key_1, none, "1", {kOne}},
        {"1 on AZERTY: host SHIFT, none on the VG5000", Qt::Key_1, shift, "1", {kOne}},
        {"& on AZERTY", Qt::Key_Ampersand, none, "&", {kSeven, kShift}},
        {"\" (host SHIFT on QWERTY, none on AZERTY)", Qt::Key_QuoteDbl, shift, "\"", {kThree, kShift}},
        {"Left", Qt::Key_Left, none, "", {kGauche}},
        {"Backspace", Qt::Key_Backspace, none, "\b", {kEff}},
        {"Return", Qt::Key_Return, none, "\r", {kRet}},
        {"Ctrl+Q", Qt::Key_Q, ctrl, "\x11", {kQ, kCtrl}},
        {"tilde", Qt::Key_AsciiTilde, none, "~", {}},
        {"e acute", Qt::Key_Eacute, none, QString::fromUtf8("é"), {}},
        {"F5", Qt::Key_F5, none, "", {}},
        {"Shift alone", Qt::Key_Shift, shift, "", {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        send(QEvent::KeyPress, c.key, c.modifiers, c.text, 0);
        EXPECT_EQ(keys_down(), c.down) << c.what;
        // The release may come with other modifiers: the key's own combination goes up.
        send(QEvent::KeyRelease, c.key, none, c.text, 0);
        EXPECT_EQ(keys_down(), std::set<int>()) << c.what;
    }
    // Two host keys held: the second character lifts the first.
    send(QEvent::KeyPress, Qt::Key_A, none, "a", 30);
    send(QEvent::KeyPress, Qt::Key_Z, none, "z", 17);
    EXPECT_EQ(keys_down(), std::set<int>({23}));
    send(QEvent::KeyRelease, Qt::Key_A, none, "a", 30);
    EXPECT_EQ(keys_down(), std::set<int>({23}));
    send(QEvent::KeyRelease, Qt::Key_Z, none, "z", 17);
    EXPECT_EQ(keys_down(), std::set<int>());
}

TEST_F(KeyboardModesTest, PositionsFollowTheKeyMapAndTheModeIsRemembered)
{
    // The menu command (F7) switches and saves; the check mark shows characters.
    QAction* mode = window_->action(Command::keyboard_mode);
    ASSERT_NE(mode, nullptr);
    EXPECT_TRUE(mode->isChecked());
    QTest::keyClick(window_, Qt::Key_F7);
    EXPECT_EQ(prefs.keyboard_mode, KeyboardMode::positions);
    EXPECT_FALSE(mode->isChecked());
    prefs = DesktopPrefs{};
    preferences_load();
    EXPECT_EQ(prefs.keyboard_mode, KeyboardMode::positions);

    // The host key right of Tab (Linux 16) is VG5000 A whatever it types; SHIFT is SHIFT.
    send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, "", 42);
    send(QEvent::KeyPress, Qt::Key_Q, Qt::ShiftModifier, "Q", 16);
    EXPECT_EQ(keys_down(), std::set<int>({kShift, kA}));
    send(QEvent::KeyRelease, Qt::Key_Q, Qt::ShiftModifier, "Q", 16);
    send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, "", 42);
    EXPECT_EQ(keys_down(), std::set<int>());

    // The joysticks' keypad in both modes: keypad Enter is button 1 of joystick 0.
    for (int i = 0; i < 2; ++i) {
        send(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, "\r", 96);
        EXPECT_EQ(machine.ports[0x07], 0xEF) << i;
        EXPECT_EQ(keys_down(), std::set<int>()) << i;
        send(QEvent::KeyRelease, Qt::Key_Enter, Qt::KeypadModifier, "\r", 96);
        EXPECT_EQ(machine.ports[0x07], 0xFF) << i;
        window_->run_command(Command::keyboard_mode);
    }
    EXPECT_EQ(QSettings(preferences_path(), QSettings::IniFormat).value("keyboard/mode"),
              "positions");
}

TEST_F(KeyboardModesTest, CtrlDeltaStopsAProgramInBothModes)
{
    // DELTA is Delete by characters and Backspace (the key map's default) by positions; with
    // the host's Ctrl, the ROM stops the running program.
    TARVIK_BOOT_BASIC();
    const auto shown = [](const std::string& line) {
        std::string all;
        for (const std::string& row : screen_text_rows(ef9345))
            all += row + "\n";
        return all.find(line) != std::string::npos;
    };
    struct Mode {
        KeyboardMode mode;
        int key;           // Qt key of DELTA's host key
        unsigned evdev;    // its Linux key number
        const char* named; // its name in the first start's tip
    };
    const Mode modes[] = {{KeyboardMode::characters, Qt::Key_Delete, 111, "Ctrl+Delete"},
                          {KeyboardMode::positions, Qt::Key_Backspace, 14, "Ctrl+Backspace"}};
    for (const Mode& m : modes) {
        window_->set_keyboard_mode(m.mode);
        const std::string text = "10 GOTO 10\rRUN\r";
        key_sim_from_text(key_sim, run_state, reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<int32_t>(text.size()));
        while (run_state.key_sim_state == KeySimState::text_left)
            key_sim_step(vg5000);
        run_emulated_ms(500);
        ASSERT_TRUE(shown(".RUN "));
        send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, "", 29);
        send(QEvent::KeyPress, m.key, Qt::ControlModifier, "", m.evdev);
        run_emulated_ms(100);
        send(QEvent::KeyRelease, m.key, Qt::ControlModifier, "", m.evdev);
        send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, "", 29);
        run_emulated_ms(1000);
        EXPECT_FALSE(shown(".RUN ")) << int(m.mode);
        EXPECT_TRUE(shown(".Ok!")) << int(m.mode);
        // The tip names that key.
        text_language = 1;
        window_->apply_language();
        window_->show_start_tip();
        EXPECT_TRUE(window_->notice().contains(QString::fromLatin1(m.named)))
            << window_->notice().toStdString();
    }
}

TEST_F(KeyboardModesTest, KeysGoUpWhenTheKeyboardLeavesTheMachine)
{
    window_->show();
    QApplication::setActiveWindow(window_);
    window_->view()->setFocus();

    // A key held when a menu opens: released at once, and nothing reaches the machine while
    // the menu has the keyboard.
    send(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", 30);
    EXPECT_EQ(keys_down(), std::set<int>({kA}));
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(window_->view(), &out);
    EXPECT_EQ(keys_down(), std::set<int>());
    window_->popup(0)->popup(QPoint(10, 10));
    send(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z", 17);
    EXPECT_EQ(keys_down(), std::set<int>());
    cpu.PC = 0x1234;
    send(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier, "\x1b", 1); // passed on by the menu
    EXPECT_EQ(cpu.PC, 0x1234) << "no program reset from a key the menu passed on";
    window_->popup(0)->close();
    send(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", 30); // arrives late: nothing
    EXPECT_EQ(keys_down(), std::set<int>());

    // Another window taking the keyboard.
    send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, "", 42);
    window_->run_command(Command::keyboard_mode); // positions: SHIFT held, then the mode changes
    send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, "", 42);
    EXPECT_EQ(keys_down(), std::set<int>({kShift}));
    QEvent deactivate(QEvent::ActivationChange);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::sendEvent(window_, &deactivate);
    EXPECT_EQ(keys_down(), std::set<int>());

    // F10 opens the first menu.
    QApplication::setActiveWindow(window_);
    QTest::keyClick(window_, Qt::Key_F10);
    EXPECT_EQ(window_->menuBar()->activeAction(), window_->popup(0)->menuAction());
}

} // namespace
