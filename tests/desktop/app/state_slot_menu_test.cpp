// The state slots in the real main window: the slot keys (save, restore, next and previous
// slot) with their notices, a damaged slot's box, the File menu's slot entries with their
// thumbnails, times and keys, the current slot kept in the desktop preferences, and the pause
// sign following a restored state's pause.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/preferences.h"
#include "machine/machine.h"
#include "support/desktop_fixture.h"
#include "support/modal_boxes.h"
#include "support/test_machine.h"
#include "system/machine_state.h"
#include "system/slot_commands.h"
#include "system/snapshot.h"
#include "system/state_slots.h"
#include "text/messages.h"

namespace {

class StateSlotMenuTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        text_language = 1;
        window_->apply_language();
        state_slot_current = 1;
        last_snapshot.clear();
        start_machine();
        machine.rom_usable[0] = machine.rom_usable[1] =
            true; // a state names the ROM it runs, which must be there
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(window_, static_cast<Qt::Key>(k), m);
    }
    QMenu* submenu(const char* name)
    {
        QMenu* menu = window_->slots_menu()->findChild<QMenu*>(name);
        emit menu->aboutToShow(); // filled as when it opens
        return menu;
    }
};

TEST_F(StateSlotMenuTest, SlotKeysSaveChooseAndRestore)
{
    machine.ram[0x100] = 0x5A;
    Modals boxes = closing_boxes([&] {
        key(Qt::Key_F2);
        EXPECT_EQ(window_->notice(), "State saved to slot 1");
        EXPECT_TRUE(QFile::exists(dir_.filePath("slots/slot1.tvs")));
        EXPECT_TRUE(QFile::exists(dir_.filePath("slots/slot1.png")));
        machine.ram[0x100] = 0;

        key(Qt::Key_F4);
        EXPECT_EQ(window_->notice(), "Current slot: 2 (empty)");
        EXPECT_EQ(prefs.state_slot, 2);
        key(Qt::Key_F3);
        EXPECT_EQ(window_->notice(), "Slot 2 is empty");
        EXPECT_EQ(machine.ram[0x100], 0);

        key(Qt::Key_F4, Qt::ShiftModifier);
        EXPECT_TRUE(window_->notice().startsWith("Current slot: 1 (20"))
            << window_->notice().toStdString();
        key(Qt::Key_F3);
        EXPECT_EQ(window_->notice(), "State of slot 1 restored");
        EXPECT_EQ(machine.ram[0x100], 0x5A);

        // F8 restores the slot last used.
        machine.ram[0x100] = 0;
        key(Qt::Key_F8);
        EXPECT_EQ(machine.ram[0x100], 0x5A);
        EXPECT_FALSE(run_state.paused);
    });
    EXPECT_EQ(boxes.texts.size(), 0);

    // A damaged slot is refused in a box and changes nothing.
    QFile damaged(dir_.filePath("slots/slot9.tvs"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("short");
    damaged.close();
    key(Qt::Key_F4, Qt::ShiftModifier); // 1 -> 9
    machine.ram[0x100] = 0x33;
    boxes = closing_boxes([&] { key(Qt::Key_F3); });
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains("slot9.tvs")) << boxes.texts[0].toStdString();
    EXPECT_EQ(machine.ram[0x100], 0x33);
    EXPECT_EQ(state_slot_current, 9);
}

TEST_F(StateSlotMenuTest, MenuShowsThumbnailTimeAndKeyOfEachSlot)
{
    QMenu* save = submenu("slotsave");
    ASSERT_EQ(save->actions().size(), kStateSlotCount);
    save->actions()[2]->trigger(); // slot 3
    EXPECT_EQ(window_->notice(), "State saved to slot 3");
    EXPECT_EQ(state_slot_current, 3);

    const StateSlotEntry e = state_slot_entry(3, kMachineStateSlotContent);
    const QString time = QString::fromStdString(state_slot_time_text(e.saved));
    save = submenu("slotsave");
    QMenu* load = submenu("slotload");
    for (int n = 1; n <= kStateSlotCount; ++n) {
        QAction* s = save->actions()[n - 1];
        QAction* l = load->actions()[n - 1];
        if (n == 3) {
            EXPECT_EQ(s->text(), "Slot 3   " + time + "\tF2");
            EXPECT_EQ(l->text(), "Slot 3   " + time + "\tF3");
            EXPECT_FALSE(s->icon().isNull());
            EXPECT_EQ(s->icon().availableSizes().value(0), QSize(112, 90));
            EXPECT_TRUE(l->isEnabled());
        } else {
            EXPECT_EQ(s->text(), QString("Slot %1   (empty)").arg(n));
            EXPECT_TRUE(s->icon().isNull());
            EXPECT_TRUE(s->isEnabled()) << n;
            EXPECT_FALSE(l->isEnabled()) << n;
        }
    }
    EXPECT_EQ(window_->slots_menu()->findChild<QAction*>("slotnext")->text(), "Next slot\tF4");

    // The current slot outlives the program; the menu follows the language.
    ASSERT_TRUE(preferences_save());
    prefs.state_slot = 1;
    preferences_load();
    EXPECT_EQ(prefs.state_slot, 3);
    text_language = 0;
    window_->apply_language();
    EXPECT_EQ(window_->slots_menu()->title(), QString::fromUtf8("Emplacements d'état"));
    EXPECT_EQ(window_->slots_menu()->findChild<QAction*>("slotprevious")->text(),
              QString::fromUtf8("Emplacement précédent\tMaj+F4"));
}

// A state holds the pause: the window's sign and menu mark follow it both ways.
TEST_F(StateSlotMenuTest, RestoredStateBringsItsPauseSign)
{
    set_pause(run_state, *front_end, true);
    const std::vector<uint8_t> paused = machine_state_bytes(vg5000);
    set_pause(run_state, *front_end, false);
    const std::vector<uint8_t> running = machine_state_bytes(vg5000);
    ASSERT_FALSE(window_->pause_sign_shown());
    ASSERT_EQ(machine_state_restore(vg5000, paused.data(), paused.size()),
              MachineStateResult::loaded);
    EXPECT_TRUE(run_state.paused);
    EXPECT_TRUE(window_->pause_sign_shown());
    ASSERT_EQ(machine_state_restore(vg5000, running.data(), running.size()),
              MachineStateResult::loaded);
    EXPECT_FALSE(window_->pause_sign_shown());
}

} // namespace
