// The emulation loop of the desktop program: what turns fast forward on and off (Tab held, the
// menu toggle, typing with its preference, pause), and typing inside the loop's own ticks.
#include <QElapsedTimer>
#include <QTest>
#include <string>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/preferences.h"
#include "app/run_loop.h"
#include "devices/key_sim.h"
#include "ef9345/screen_text.h"
#include "support/basic_boot.h"
#include "support/desktop_fixture.h"
#include "support/test_machine.h"
#include "system/scheduler.h"

namespace {

class RunLoopTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        prefs = DesktopPrefs{};
        start_machine();
    }
    void TearDown() override
    {
        key_sim_stop(key_sim, run_state, machine);
        prefs = DesktopPrefs{};
        DesktopTest::TearDown();
    }
    RunLoop& loop() { return *window_->run_loop(); }

    // Ticks until `done` or `limit` ticks, as the timer would.
    template <class Done>
    int tick_until(Done done, int limit)
    {
        int ticks = 0;
        while (!done() && ticks < limit) {
            loop().tick();
            ++ticks;
        }
        return ticks;
    }
};

TEST_F(RunLoopTest, TabHeldAndTheMenuToggleRunFlatOutPauseStopsIt)
{
    loop().tick();
    EXPECT_FALSE(loop().fast());
    QTest::keyPress(window_, Qt::Key_Tab);
    loop().tick();
    EXPECT_TRUE(loop().fast());
    QTest::keyRelease(window_, Qt::Key_Tab);
    loop().tick();
    EXPECT_FALSE(loop().fast());

    window_->run_command(Command::fast_forward);
    EXPECT_TRUE(window_->action(Command::fast_forward)->isChecked());
    loop().tick();
    EXPECT_TRUE(loop().fast());
    window_->run_command(Command::pause);
    loop().tick();
    EXPECT_FALSE(loop().fast()) << "nothing runs while paused";
    window_->run_command(Command::pause);
    loop().tick();
    EXPECT_TRUE(loop().fast());
    // The status bar shows the speed factor once it has been measured.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 700)
        loop().tick();
    EXPECT_GT(loop().speed(), 1.0);
    EXPECT_TRUE(window_->status_text(3).startsWith(QStringLiteral("Avance rapide ×")))
        << window_->status_text(3).toStdString();
    window_->run_command(Command::fast_forward);
    loop().tick();
    EXPECT_FALSE(loop().fast());
}

TEST_F(RunLoopTest, TypingRunsInTheTicksInFastForwardUnlessTurnedOff)
{
    TARVIK_BOOT_BASIC();
    const std::string text = "PRINT 6*7;\"X\"\r";
    key_sim_from_text(key_sim, run_state, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<int32_t>(text.size()));
    EXPECT_EQ(loop().status_text(), QStringLiteral("Frappe : 0 caractères sur 14"));
    loop().tick();
    EXPECT_TRUE(loop().fast());
    tick_until([] { return run_state.key_sim_state == KeySimState::none; }, 2000);
    EXPECT_EQ(run_state.key_sim_state, KeySimState::none);
    EXPECT_EQ(key_sim_typed(key_sim), key_sim_total(key_sim));
    tick_until([] { return false; }, 20);
    loop().tick();
    EXPECT_FALSE(loop().fast());
    bool shown = false;
    for (const std::string& row : screen_text_rows(ef9345))
        shown = shown || row.find(" 42X") != std::string::npos;
    EXPECT_TRUE(shown);

    // With the preference off, typing runs at real time.
    window_->run_command(Command::fast_forward_typing);
    EXPECT_FALSE(prefs.fast_forward_typing);
    key_sim_from_text(key_sim, run_state, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<int32_t>(text.size()));
    loop().tick();
    EXPECT_FALSE(loop().fast());
    key_sim_stop(key_sim, run_state, machine);
}

TEST_F(RunLoopTest, TypingOverWithinOneTickLeavesNoProgressInTheStatusBar)
{
    // The status bar shows the typing as it starts; the whole text is typed in the next tick,
    // and the progress goes with it.
    TARVIK_BOOT_BASIC();
    const std::string text = "10 REM A\r";
    key_sim_from_text(key_sim, run_state, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<int32_t>(text.size()));
    window_->status_update();
    EXPECT_EQ(window_->status_text(3), QStringLiteral("Frappe : 0 caractères sur 9"));
    tick_until([] { return run_state.key_sim_state == KeySimState::none; }, 2000);
    EXPECT_EQ(run_state.key_sim_state, KeySimState::none);
    loop().tick();
    EXPECT_FALSE(window_->status_text(3).startsWith(QStringLiteral("Frappe")))
        << window_->status_text(3).toStdString();
}

} // namespace
