// The main window's questions about writing tapes: a refused recording offers to allow writing
// on that tape and remembers the answer, the question about a snapshot's tape has No as its
// default, and a quit whose recordings cannot be written offers another folder.
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/preferences.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/tape.h"
#include "support/desktop_fixture.h"
#include "support/modal_boxes.h"
#include "support/test_machine.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

// The tests drive the main window against the global machine and tape, and play the user through
// answering_modals: its first argument receives the dialog, its second is the action that brings
// it up. The callbacks built by clicking find a button by its exact text, so SetUp fixes the
// language before a box can appear.
class TapeWindowTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        text_language = 1;
        window_->apply_language();
        start_machine();
    }
    // Opening for writing is enough to create the file, empty, or to truncate an existing one; the
    // QFile closes it when it goes out of scope.
    QString make_tape(const QString& name)
    {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return dir_.filePath(name);
    }
};

// Answers a box by the button that says `label`; the box's text goes to `text`.
std::function<void(QDialog*)> clicking(const QString& label, QString* text = nullptr)
{
    // The label is copied into the callback but `text` stays a plain pointer, so the string it
    // names must outlive the callback. A dialog that is not a message box, or has no button with
    // that label, is left unanswered.
    return [label, text](QDialog* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        if (box == nullptr)
            return;
        if (text)
            *text = box->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == label)
                b->click();
    };
}

TEST_F(TapeWindowTest, ARefusedRecordingOffersToAllowWritingAndTheChoiceIsRemembered)
{
    const QString k7 = make_tape("mine.k7");
    ASSERT_TRUE(window_->open_path(k7, false));
    ASSERT_EQ(tape.write_protected, 0);
    tape_set_protected(tape, *front_end, true);

    QString said;
    answering_modals(clicking("Allow writing", &said), [&] {
        front_end_post_warning(*front_end, Msg::tape_write_protected);
        // qWaitFor runs the event loop while it waits, for up to five seconds, so the posted
        // warning can bring up its box and the click can take effect.
        EXPECT_TRUE(QTest::qWaitFor([] { return !tape.write_protected; }, 5000));
    });
    EXPECT_TRUE(said.contains("Write enabled")) << said.toStdString();
    EXPECT_TRUE(said.contains(k7)) << said.toStdString();
    EXPECT_FALSE(tape.write_protected);
    EXPECT_FALSE(preferences_protected(k7));

    // Kept protected: remembered, and the tape opened again comes protected.
    tape_set_protected(tape, *front_end, true);
    // Keeping the protection leaves write_protected as it was, so there is no change in the tape
    // to wait for; this flag marks the answer instead.
    bool answered = false;
    answering_modals(
        [&](QDialog* d) {
            clicking("Keep protected")(d);
            answered = true;
        },
        [&] {
            front_end_post_warning(*front_end, Msg::tape_write_protected);
            EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
        });
    EXPECT_TRUE(preferences_protected(k7));
    // Unloading first means the protection seen after reopening comes from the remembered choice,
    // not from the tape still loaded.
    ASSERT_TRUE(tape_unload(vg5000));
    ASSERT_TRUE(window_->open_path(k7, false));
    EXPECT_TRUE(tape.write_protected);
}

TEST_F(TapeWindowTest, TheQuestionAboutWritingASnapshotsTapeDefaultsToNo)
{
    bool default_no = false;
    // Starting from none tells a real No from a question that was never answered.
    FrontEndAnswer answer = FrontEndAnswer::none;
    answering_modals(
        [&](QDialog* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            ASSERT_NE(box, nullptr);
            default_no = box->defaultButton() == box->button(QMessageBox::No);
            box->button(QMessageBox::No)->click();
        },
        [&] {
            answer =
                front_end_ask_user(*front_end, MsgWith::tape_write_back_question, "/x/snap.k7");
        });
    EXPECT_TRUE(default_no);
    EXPECT_EQ(answer, FrontEndAnswer::no);
}

TEST_F(TapeWindowTest, AQuitWhoseRecordingsCannotBeWrittenOffersAnotherFolder)
{
    // A tape recorded on, whose file lies in a directory that no longer exists.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("gone"));
    const QString k7 = dir_.filePath("gone/game.k7");
    // The temporary QFile creates the empty tape and closes it at the end of the statement, before
    // the load.
    QFile(k7).open(QIODevice::WriteOnly);
    ASSERT_TRUE(tape_load_path(vg5000, k7.toUtf8().constData()));
    QDir(dir_.filePath("gone")).removeRecursively();
    // Each pass writes register A to the tape, giving the bytes 0 to 99, hence the 100 bytes
    // expected in the file saved elsewhere.
    for (int i = 0; i < 100; ++i) {
        cpu.A = static_cast<uint8_t>(i);
        tape_write_byte(cpu, machine, config, tape, tape_traffic, *front_end);
    }
    ASSERT_EQ(tape.modified, 1);
    // Shown first, so that the window being hidden at the end proves that the close went through.
    window_->show();
    const QString elsewhere = dir_.filePath("elsewhere.k7");
    answering_modals(
        [&](QDialog* d) {
            // Two dialogs come in turn: the message box gets its button clicked, and the one after
            // it, not a message box, is given the new path.
            if (qobject_cast<QMessageBox*>(d))
                clicking("Save elsewhere...")(d);
            else
                replying(QMessageBox::Ok, elsewhere)(d);
        },
        [&] { window_->close(); });
    EXPECT_FALSE(window_->isVisible());
    QFile saved(elsewhere);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.size(), 100);
}

} // namespace
