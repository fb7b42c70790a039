// The settings dialog: frequency and volume bounds, Apply and OK in their order, the reboot
// question for RAM and ROM, restore defaults, the keyboard mode, the zoom range check and the
// confirmation box.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "app/commands.h"
#include "app/preferences.h"
#include "desktop/dialogs/dialog_fixture.h"
#include "devices/display.h"
#include "devices/sound_out.h"
#include "dialogs/confirm_box.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "support/test_machine.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "widgets/screen_view.h"

namespace {

// Drives the modal settings dialog through its numbered controls and checks what then reaches the
// configuration, sound, display, tape and preferences state. The dialog blocks its caller, so each
// test hands its clicks to run(), which queues them, opens the dialog and returns once it is
// closed, with the message boxes seen on the way. Expectations inside the steps look at the
// controls, and those after run() look at the state left behind. That state is global, so some
// tests set it up themselves before opening the dialog.
class SettingsDialogTest : public DialogTest {
protected:
    // Opens the dialog, runs `steps` on it from the event loop (boxes answered with `answer`)
    // and closes it with Cancel unless the steps closed it.
    Modals run(QMessageBox::StandardButton answer, const std::function<void(QWidget*)>& steps)
    {
        // The queued lambda fills this by reference. That works because settings_dialog_run
        // returns after the dialog closes, while the variable is still alive.
        Modals seen;
        // The timer must be queued before the dialog opens: the call below blocks, and its event
        // loop is what fires the timer.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = settings_dialog_window();
            ASSERT_NE(dialog, nullptr);
            seen = answering(answer, [&] { steps(dialog); });
            // Steps that click OK have already closed the dialog. In other cases Cancel has to be
            // clicked here, or settings_dialog_run would not return and the test would hang.
            if (settings_dialog_window())
                click(dialog, 2);
        });
        settings_dialog_run(window_, window_->machine());
        EXPECT_EQ(settings_dialog_window(), nullptr);
        return seen;
    }
    // Qt ignores click() on a disabled button, which the greyed ROM choice relies on.
    static void click(QWidget* dialog, int id) { control(dialog, id)->click(); }
    static QString field(QWidget* dialog, int id) { return control<QLineEdit>(dialog, id)->text(); }
    // Replaces the whole text of the field without sending key events, so out-of-range and
    // non-numeric text can be put in as it stands.
    static void type(QWidget* dialog, int id, const char* text)
    {
        control<QLineEdit>(dialog, id)->setText(QString::fromUtf8(text));
    }
    static bool checked(QWidget* dialog, int id) { return control(dialog, id)->isChecked(); }
};

TEST_F(SettingsDialogTest, FrequencyAndVolumeButtonsStayInTheirBounds)
{
    // Each row is the text typed, the button clicked and the text shown after. Buttons 663 and 667
    // halve and double, 664 and 666 step by one, 665 gives 4000. The typed value is brought into
    // 400 to 40000 before the step as well as after it: 99999 becomes 40000 and then 39999, while
    // "k" counts as 0, is raised to 400 and ends as 401.
    struct Case {
        const char* field;
        int button;
        const char* shown;
    };
    // clang-format off
    const Case cases[] = {
        {"30000", 667, "40000"}, {"20000", 667, "40000"}, {"700", 663, "400"}, {"1000", 663, "500"},
        {"400", 664, "400"}, {"40000", 666, "40000"}, {"4001", 664, "4000"}, {"123", 665, "4000"},
        {"99999", 664, "39999"}, {"k", 666, "401"},
    };
    // clang-format on
    run(QMessageBox::Ok, [&](QWidget* d) {
        for (const Case& c : cases) {
            type(d, 661, c.field);
            click(d, c.button);
            EXPECT_EQ(field(d, 661), c.shown) << c.field << " button " << c.button;
        }
        // Ten ">" from 4 stop at 8: 64 bars; nine "<" from there stop at 0: no bar.
        EXPECT_EQ(field(d, 674), QString(32, '|'));
        for (int i = 0; i < 10; ++i)
            click(d, 673);
        EXPECT_EQ(field(d, 674), QString(64, '|'));
        for (int i = 0; i < 9; ++i)
            click(d, 672);
        EXPECT_EQ(field(d, 674), QString());
        EXPECT_FALSE(control<QLineEdit>(d, 674)->isEnabled());

        // No frequency button is used here, so this shows that OK applies the upper bound itself
        // to what was typed.
        type(d, 661, "50000");
        click(d, 1);
    });
    EXPECT_EQ(config.cpu_khz, 40000);
    // Integer division: 800000 / 31 gives 25806, so the line period follows the limited 40000 and
    // not the typed 50000.
    EXPECT_EQ(machine.line_period, 40000 * 20 / 31);
    EXPECT_EQ(sound_out.volume, 0);
    EXPECT_EQ(window_->status_text(0), "VG5000 v1.1  16K  40000kHz");
}

TEST_F(SettingsDialogTest, FrequencyFieldIsReadAsAnUnsignedNumber)
{
    // Spaces around the digits are accepted but a sign is not, not even "+". Too large a number
    // still succeeds and is held at 999999999. "0" succeeds while an empty text fails, so the
    // result flag is what tells them apart.
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {"4000", true, 4000}, {" 800 ", true, 800},
        {"0", true, 0},       {"", false, 0},
        {"12ab", false, 0},   {"-5", false, 0},
        {"+5", false, 0},     {"99999999999999", true, 999999999},
    };
    for (const Case& c : cases) {
        int32_t v = -1;
        EXPECT_EQ(settings_read_unsigned(QString::fromLatin1(c.text), &v), c.ok) << c.text;
        // After a failed read the output is left unchecked, so the value 0 in those rows is a
        // placeholder.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // Anything but digits counts as 0 and is held at the lowest frequency.
    run(QMessageBox::Ok, [](QWidget* d) {
        type(d, 661, "fast");
        click(d, 1);
    });
    EXPECT_EQ(config.cpu_khz, 400);
}

TEST_F(SettingsDialogTest, ApplyInEnglishRelabelsEverythingAtOnceWithoutARebootQuestion)
{
    // Language 0 is French. The first labels below are compared in French, so the test stops here
    // if it starts in another language.
    ASSERT_EQ(text_language, 0);
    Modals boxes = run(QMessageBox::Ok, [&](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("TARVIK - Paramètres"));
        EXPECT_EQ(control(d, 6)->text(), QString::fromUtf8("Appliquer"));
        click(d, 612);
        click(d, 6);
        EXPECT_EQ(d->windowTitle(), "TARVIK - Settings");
        EXPECT_EQ(control(d, 6)->text(), "Apply");
        EXPECT_EQ(control(d, 4)->text(), "Restore all default values");
        EXPECT_EQ(control<QLabel>(d, 688)->text(), "% of 336 pixels");
        EXPECT_EQ(control<QGroupBox>(d, 660)->title(), "Z80 microprocessor frequency");
        EXPECT_EQ(window_->popup(0)->title(), "&File");
        EXPECT_EQ(window_->action(Command::settings)->text(), "Settings...");
        EXPECT_TRUE(window_->windowTitle().endsWith(QString::fromUtf8("VG5000µ emulator")));
        click(d, 2); // Cancel keeps what Apply applied
    });
    // No box appeared, since the language was the one thing changed and RAM and ROM stayed as they
    // were.
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(text_language, 1);
    EXPECT_EQ(config.ram_expansion, 0);
}

TEST_F(SettingsDialogTest, RamChangeAsksBeforeTheHardResetAndCancelKeepsOnlyTheRest)
{
    // One row for each answer to the reboot question. RAM size, top address and the marker byte
    // depend on the answer; the 8000 kHz in both status texts shows that the other settings are
    // applied either way.
    struct Case {
        QMessageBox::StandardButton answer;
        int32_t ram;
        int32_t ram_top;
        uint8_t ram_byte;
        const char* status;
    };
    const Case cases[] = {
        {QMessageBox::Cancel, 0, 0x7FFF, 0x55, "VG5000 v1.1  16K  8000kHz"},
        {QMessageBox::Ok, 2, 0xFFFF, 0x00, "VG5000 v1.1  48K  8000kHz"},
    };
    for (const Case& c : cases) {
        // Both rounds start from the defaults, because the first leaves 8000 kHz, volume 5 and the
        // tape changes behind. The RAM selection is then repeated so that the machine matches the
        // configuration again.
        settings_defaults(vg5000);
        machine_select_ram(machine, cpu, config);
        machine.ram[0x10] = 0x55; // cleared only by a hard reset
        // Open beside the settings so that the test can see the write-enable change arrive in
        // another window's control.
        tape_dialog_open(window_, window_->machine());
        Modals boxes = run(c.answer, [&](QWidget* d) {
            click(d, 618);
            type(d, 661, "8000");
            click(d, 673);
            click(d, 636); // audible off
            click(d, 637); // write enabled
            // The reboot question comes up inside this click and has been answered by the time it
            // returns, so the checks below see the outcome.
            click(d, 6);
            // The controls show what the machine has after the answer.
            EXPECT_EQ(checked(d, 618), c.ram == 2);
            EXPECT_EQ(checked(d, 616), c.ram == 0);
            click(d, 1);
        });
        // Apply and the later OK together ask once. After Cancel the controls are back at the old
        // RAM size, and after Ok the machine already has the new one, so the second click finds no
        // change.
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0], QString::fromUtf8(message_text(15)));
        EXPECT_EQ(boxes.titles[0], QString::fromUtf8(message_text(12)));
        EXPECT_EQ(boxes.paused, std::vector<int>{1}); // paused while asking, running after
        EXPECT_FALSE(run_state.paused);
        EXPECT_EQ(config.ram_expansion, c.ram);
        EXPECT_EQ(machine.ram_top, c.ram_top);
        EXPECT_EQ(machine.ram[0x10], c.ram_byte);
        EXPECT_EQ(config.cpu_khz, 8000);
        EXPECT_EQ(sound_out.volume, 5);
        EXPECT_FALSE(config.tape_audible);
        EXPECT_FALSE(tape.write_protected);
        EXPECT_TRUE(control(tape_dialog_window(), 852)->isChecked());
        EXPECT_EQ(window_->status_text(0), c.status);
        tape_dialog_close();
    }
}

TEST_F(SettingsDialogTest, UnusableRomIsGreyedAndRestoreDefaultsSetsTheControlsOnly)
{
    // With the first ROM unusable, the defaults have to fall on the second, control 622.
    machine.rom_usable[0] = false;
    machine.rom_usable[1] = true;
    text_language = 1;
    config.ram_expansion = 1;
    config.cpu_khz = 8000;
    sound_out.volume = 7;
    config.tape_audible = false;
    tape.write_protected = false;
    display.zoom_width = display.zoom_height = 300;
    window_->resize_main_window();
    QTest::qWait(20);
    // Taken after the resize has settled, so that a late window change is not mistaken for an
    // effect of the dialog.
    const SettingsFields before = settings_gather(vg5000);

    Modals boxes = run(QMessageBox::Ok, [&](QWidget* d) {
        EXPECT_FALSE(control(d, 621)->isEnabled());
        EXPECT_TRUE(control(d, 622)->isEnabled());
        EXPECT_TRUE(checked(d, 617));
        EXPECT_EQ(field(d, 687), "300");
        click(d, 4);
        EXPECT_TRUE(checked(d, 611));
        EXPECT_TRUE(checked(d, 616));
        EXPECT_TRUE(checked(d, 622));
        EXPECT_TRUE(checked(d, 636));
        // Control 637 means write enabled, so unchecked stands for the protected default.
        EXPECT_FALSE(checked(d, 637));
        EXPECT_EQ(field(d, 661), "4000");
        EXPECT_EQ(field(d, 687), "200");
        EXPECT_EQ(field(d, 690), "200");
        EXPECT_EQ(field(d, 674), QString(32, '|'));
        // Nothing applied yet; a disabled radio button cannot be chosen.
        EXPECT_EQ(text_language, 1);
        EXPECT_EQ(config.cpu_khz, 8000);
        click(d, 621);
        EXPECT_TRUE(checked(d, 622));
        click(d, 2);
    });
    EXPECT_TRUE(boxes.texts.isEmpty());
    const SettingsFields after = settings_gather(vg5000);
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
    // The control had gone back to protected, but the tape keeps its own state because nothing was
    // applied.
    EXPECT_FALSE(tape.write_protected);
}

TEST_F(SettingsDialogTest, KeyboardModeIsChosenHereAndKeptInThePreferences)
{
    // Characters at first; positions chosen with Apply reaches the menu's check mark and the
    // preferences file; Default values then puts characters back on the controls only.
    run(QMessageBox::Ok, [&](QWidget* d) {
        EXPECT_TRUE(checked(d, 641));
        EXPECT_EQ(control<QGroupBox>(d, 640)->title(), QString::fromUtf8(message_text(151)));
        click(d, 642);
        click(d, 6);
        EXPECT_EQ(prefs.keyboard_mode, KeyboardMode::positions);
        EXPECT_FALSE(window_->action(Command::keyboard_mode)->isChecked());
        // Sets the controls back without Apply. run() then closes with Cancel, so positions
        // remains the stored mode.
        click(d, 4);
        EXPECT_TRUE(checked(d, 641));
        EXPECT_EQ(prefs.keyboard_mode, KeyboardMode::positions);
    });
    // Wipes the mode held in memory, so that the value checked below can come only from loading
    // the preferences.
    prefs = DesktopPrefs{};
    preferences_load();
    EXPECT_EQ(prefs.keyboard_mode, KeyboardMode::positions);
    run(QMessageBox::Ok, [&](QWidget* d) { EXPECT_TRUE(checked(d, 642)); });
}

TEST_F(SettingsDialogTest, ZoomIsTakenWithinOneTo999AndResizesTheWindow)
{
    // The rows run in order and build on each other, since a refused value keeps the zoom of the
    // row before. Width and height are judged separately: "x" keeps 250 while " 120" is taken. The
    // picture is that percentage of 336 by 270, rounded down: 250% of 336 is 840, and 999% of 270
    // is 2697.
    struct Case {
        const char* width;
        const char* height;
        int zoom_w, zoom_h, picture_w, picture_h;
    };
    // clang-format off
    const Case cases[] = {
        {"250", "150", 250, 150, 840, 405},
        {"0", "1000", 250, 150, 840, 405},   // out of range: the previous zoom stays
        {"x", " 120", 250, 120, 840, 324},
        {"150", "999", 150, 999, 504, 2697},
    };
    // clang-format on
    run(QMessageBox::Ok, [&](QWidget* d) {
        EXPECT_EQ(field(d, 687), "200"); // from the window as it is
        for (const Case& c : cases) {
            type(d, 687, c.width);
            type(d, 690, c.height);
            click(d, 6);
            // Lets the event loop carry out the resize before the view is measured.
            QTest::qWait(20);
            EXPECT_EQ(display.zoom_width, c.zoom_w) << c.width;
            EXPECT_EQ(display.zoom_height, c.zoom_h) << c.height;
            EXPECT_EQ(field(d, 687), QString::number(c.zoom_w));
            EXPECT_EQ(field(d, 690), QString::number(c.zoom_h));
            EXPECT_EQ(window_->view()->width(), c.picture_w) << c.width;
            EXPECT_EQ(window_->view()->height(), c.picture_h) << c.height;
        }
        // Fills both zoom fields with 400 but applies nothing, which the check after run()
        // confirms.
        click(d, 695);
        EXPECT_EQ(field(d, 687), "400");
        EXPECT_EQ(field(d, 690), "400");
    });
    EXPECT_EQ(display.zoom_height, 999); // Cancel after the last Apply
}

TEST_F(SettingsDialogTest, ConfirmModalsAndGivesThePauseStateBack)
{
    text_language = 1;
    for (int paused : {0, 1}) {
        // Set once for two boxes, so the second answer also depends on the first box having
        // restored the state.
        set_pause(run_state, *front_end, paused);
        for (auto [answer, result] :
             {std::pair{QMessageBox::Ok, 1}, std::pair{QMessageBox::Cancel, 0}}) {
            // Neither valid result is -1, so a box that never returned an answer would show up.
            int got = -1;
            Modals boxes =
                answering(answer, [&] { got = confirm_box(window_, window_->machine(), 15); });
            EXPECT_EQ(got, result);
            ASSERT_EQ(boxes.titles.size(), 1);
            EXPECT_EQ(boxes.titles[0], "TARVIK - Confirmation");
            EXPECT_EQ(boxes.texts[0], "Restart needed - Do you want to continue?");
            // The machine is paused while the box is open, even when it was running before. The
            // next check shows that the earlier state is back, so a machine paused beforehand
            // stays paused.
            EXPECT_EQ(boxes.paused, std::vector<int>{1});
            EXPECT_EQ(run_state.paused, paused);
        }
    }
}

} // namespace
