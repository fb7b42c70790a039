// The graphic keyboard: a click presses and releases, a release outside the key holds it, the
// two shift keys share one bit, DELTA raises one interrupt per press, closing lets go.
#include "dialogs/graphic_keyboard.h"

#include <string>

#include "desktop/dialogs/keyboard_dialog_fixture.h"
#include "devices/key_sim.h"
#include "ef9345/screen_text.h"
#include "machine/machine.h"
#include "support/basic_boot.h"
#include "support/test_machine.h"
#include "system/key_sim_steps.h"
#include "system/scheduler.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "widgets/key_pictures.h"
#include "z80/z80.h"

namespace {

constexpr int kCtrl = 200, kA = 222, kLeftShift = 258, kRightShift = 260, kDelta = 211; // buttons
constexpr uint8_t kCtrlBit = 0x40, kShiftBit = 0x04; // row 0 (port 0x80)
constexpr uint8_t kABit = 0x80;                      // row 1 (port 0x81)

class GraphicKeyboardTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        graphic_keyboard_open(nullptr, vg5000);
        window_ = graphic_keyboard_window();
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override
    {
        graphic_keyboard_close();
        DialogTest::TearDown();
    }
    QAbstractButton* key(int id) const { return button(window_, id); }
    void click(int id) { QTest::mouseClick(key(id), Qt::LeftButton); }
    bool shown_down(int id) const { return static_cast<KeyButton*>(key(id))->lit(); }
    static bool down(int port, uint8_t bit) { return (machine.ports[port] & bit) == 0; }

    QWidget* window_ = nullptr;
};

TEST_F(GraphicKeyboardTest, OneWindowWithItsTitleAndKeysOverThePicture)
{
    // A title short enough for its frame; the hint is a line under the picture.
    EXPECT_EQ(window_->windowTitle(), QString::fromUtf8(message_text(130)));
    EXPECT_LT(window_->windowTitle().size(), 30);
    EXPECT_EQ(window_->size(), QSize(694, 290));
    for (int i = 0; i < kMatrixKeyCount; ++i) {
        ASSERT_NE(key(200 + i), nullptr) << i;
        EXPECT_TRUE(window_->rect().contains(key(200 + i)->geometry())) << i;
        EXPECT_EQ(key(200 + i)->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(key(259)->geometry(), dialog_rect(93, 136, 104, 13));
    EXPECT_EQ(key(259)->width(), key_picture_width(59));
    graphic_keyboard_open(nullptr, vg5000);
    EXPECT_EQ(graphic_keyboard_window(), window_);
}

TEST_F(GraphicKeyboardTest, AClickPressesThenReleases)
{
    QTest::mousePress(key(kA), Qt::LeftButton);
    EXPECT_TRUE(down(0x81, kABit));
    EXPECT_TRUE(shown_down(kA));
    QTest::mouseRelease(key(kA), Qt::LeftButton);
    // All ten bytes are compared, so a bit left down in another row or a joystick would also fail.
    EXPECT_EQ(inputs(), std::vector<uint8_t>(10, 0xFF));
    EXPECT_FALSE(shown_down(kA));
}

TEST_F(GraphicKeyboardTest, ReleasingOutsideHoldsTheKeyUntilItIsClickedAgain)
{
    press_and_leave(key(kCtrl));
    EXPECT_TRUE(down(0x80, kCtrlBit));
    EXPECT_TRUE(shown_down(kCtrl));

    // Another key clicked meanwhile: CTRL stays down.
    QTest::mousePress(key(kA), Qt::LeftButton);
    EXPECT_TRUE(down(0x80, kCtrlBit) && down(0x81, kABit));
    QTest::mouseRelease(key(kA), Qt::LeftButton);
    EXPECT_TRUE(down(0x80, kCtrlBit));
    EXPECT_FALSE(down(0x81, kABit));

    // The press finds CTRL already down; the release, this time inside the key, ends the hold.
    click(kCtrl);
    EXPECT_EQ(inputs(), std::vector<uint8_t>(10, 0xFF));
    EXPECT_FALSE(shown_down(kCtrl));
}

TEST_F(GraphicKeyboardTest, TheShiftStaysDownWhileEitherShiftKeyIsHeld)
{
    struct Order {
        int held, clicked;
    };
    for (const Order o : {Order{kLeftShift, kRightShift}, Order{kRightShift, kLeftShift}}) {
        press_and_leave(key(o.held));
        click(o.clicked);
        EXPECT_TRUE(down(0x80, kShiftBit)) << o.held;
        EXPECT_TRUE(shown_down(o.held));
        EXPECT_FALSE(shown_down(o.clicked));
        click(o.held);
        EXPECT_FALSE(down(0x80, kShiftBit)) << o.held;
    }
}

TEST_F(GraphicKeyboardTest, DeltaRaisesOneInterruptPerPress)
{
    machine.ram_top = 0x7FFF;
    machine_map_memory(machine, cpu);
    cpu.PC = 0x1234;
    cpu.SP = 0x7000;
    // Pressed, held outside, pressed again while held: one interrupt; its release none.
    press_and_leave(key(kDelta));
    EXPECT_EQ(cpu.PC, 0x0066);
    EXPECT_EQ(cpu.SP, 0x6FFE);
    QTest::mousePress(key(kDelta), Qt::LeftButton);
    QTest::mouseRelease(key(kDelta), Qt::LeftButton);
    EXPECT_EQ(cpu.SP, 0x6FFE);
    EXPECT_EQ(inputs(), std::vector<uint8_t>(10, 0xFF));
    // A new click, a new interrupt.
    click(kDelta);
    EXPECT_EQ(cpu.SP, 0x6FFC);
}

TEST_F(GraphicKeyboardTest, CtrlDeltaStopsARunningProgramAndKeepsIt)
{
    TARVIK_BOOT_BASIC();
    const auto type = [](const std::string& text) {
        key_sim_from_text(key_sim, run_state, reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<int32_t>(text.size()));
        while (run_state.key_sim_state == KeySimState::text_left)
            key_sim_step(vg5000);
        run_emulated_ms(500);
    };
    const auto shown = [](const std::string& line) {
        std::string all;
        for (const std::string& row : screen_text_rows(ef9345))
            all += row + "\n";
        return all.find(line) != std::string::npos;
    };
    type("10 GOTO 10\rRUN\r");
    ASSERT_TRUE(shown(".RUN "));
    // CTRL held (released outside the key), DELTA clicked: the ROM's interrupt routine finds
    // CTRL down and restarts BASIC on a clear screen, the program kept.
    press_and_leave(key(kCtrl));
    click(kDelta);
    run_emulated_ms(100);
    click(kCtrl);
    run_emulated_ms(1000);
    EXPECT_FALSE(shown(".RUN "));
    EXPECT_TRUE(shown(".Ok!"));
    type("LIST\r");
    EXPECT_TRUE(shown(".10 GOTO 10"));
}

TEST_F(GraphicKeyboardTest, EscapeClosesIt)
{
    press_and_leave(key(kCtrl));
    QTest::keyClick(window_, Qt::Key_Escape);
    EXPECT_FALSE(graphic_keyboard_is_open());
    EXPECT_EQ(inputs(), std::vector<uint8_t>(10, 0xFF));
}

TEST_F(GraphicKeyboardTest, ClosingReleasesTheHeldKeys)
{
    press_and_leave(key(kCtrl));
    press_and_leave(key(kLeftShift));
    graphic_keyboard_close();
    EXPECT_FALSE(graphic_keyboard_is_open());
    EXPECT_EQ(inputs(), std::vector<uint8_t>(10, 0xFF));

    // Opened again, every key is shown up.
    graphic_keyboard_open(nullptr, vg5000);
    window_ = graphic_keyboard_window();
    EXPECT_FALSE(shown_down(kCtrl));
}

} // namespace
