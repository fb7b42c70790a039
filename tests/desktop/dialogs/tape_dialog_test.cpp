// The tape unit dialog: the empty unit, the counter and the moving buttons at both ends, the
// recordings list and a recording chosen in it, the tape's kind, the write-enable box against
// the write trap, load (a cancelled chooser keeping the tape), unload and closing.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>

#include "desktop/dialogs/dialog_fixture.h"
#include "machine/machine.h"
#include "media/sound_file.h"
#include "media/tape_convert.h"
#include "media/tape_recordings.h"
#include "media/wav_tape.h"
#include "support/k7_recording.h"
#include "support/test_machine.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "widgets/tape_picture.h"

namespace {

class TapeDialogTest : public DialogTest {
protected:
    // A 1300-byte tape with one recording, "GAME" of type 01, at offset 1000.
    static QByteArray game_tape()
    {
        QByteArray bytes(1300, '\x55');
        const int at = 1000;
        for (int i = 0; i < 10; ++i)
            bytes[at + i] = '\xD3';
        bytes[at + 10] = '\x01';
        bytes.replace(at + 11, 6, QByteArray("GAME\0\0", 6));
        bytes[at + 17] = '\0';
        bytes[at + 32] = '\xD6';
        bytes[at + 41] = '\xD6';
        return bytes;
    }
    QWidget* open()
    {
        tape_dialog_open(window_, window_->machine());
        return tape_dialog_window();
    }
    static void click(QWidget* d, int id) { control(d, id)->click(); }
};

TEST_F(TapeDialogTest, EmptyUnitShowsNoTapeAndItsButtonsMoveNothing)
{
    QWidget* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("TARVIK - Magnétophone"));
    EXPECT_EQ(d->size(), QSize(300, 440));
    EXPECT_EQ(tape_picture().size(), QSize(kTapePictureWidth, kTapePictureHeight));
    EXPECT_EQ(control(d, 880)->text(), QString::fromUtf8("Charger…"));
    EXPECT_EQ(control(d, 881)->text(), QString::fromUtf8("Éjecter"));
    EXPECT_EQ(line(d, 850), "Pas de cassette");
    EXPECT_EQ(control<QLabel>(d, 854)->text(), "");
    EXPECT_EQ(line(d, 853), "0000");
    EXPECT_EQ(control<QListWidget>(d, 851)->count(), 0);
    EXPECT_FALSE(control(d, 852)->isChecked());
    for (int id : {860, 861, 863, 864}) {
        click(d, id);
        EXPECT_EQ(tape.position, 0) << id;
        EXPECT_EQ(line(d, 853), "0000") << id;
    }
    click(d, 881); // unloading an empty unit changes nothing
    EXPECT_EQ(line(d, 850), "Pas de cassette");

    // The controls lie where the recorder's picture has them, in pixels.
    EXPECT_EQ(control<QWidget>(d, 853)->geometry(), QRect(86, 115, 33, 17));
    EXPECT_EQ(control<QWidget>(d, 864)->geometry(), QRect(162, 418, 20, 14));

    tape_dialog_open(window_, window_->machine()); // one instance
    EXPECT_EQ(tape_dialog_window(), d);
    EXPECT_EQ(d->findChildren<QListWidget*>().size(), 3);
}

TEST_F(TapeDialogTest, CounterStepsAndStopsAtBothEnds)
{
    write_file("game.k7", game_tape());
    ASSERT_TRUE(tape_load_path(vg5000, path("game.k7").toUtf8().constData()));
    QWidget* d = open();
    EXPECT_EQ(line(d, 850), "game.k7");
    EXPECT_EQ(line(d, 851), "0001  GAME    01     5555 21845");

    struct Step {
        int button;
        int32_t position;
        const char* counter;
        const char* status;
    };
    // clang-format off
    const Step steps[] = {
        {864, 512, "0001", "0001/0002"}, {864, 1024, "0002", "0002/0002"},
        {864, 1300, "0002", "0002/0002"}, {864, 1300, "0002", "0002/0002"},
        {863, 788, "0001", "0001/0002"}, {860, 0, "0000", "0000/0002"},
        {863, 0, "0000", "0000/0002"}, {861, 1300, "0002", "0002/0002"},
    };
    // clang-format on
    for (const Step& s : steps) {
        click(d, s.button);
        EXPECT_EQ(tape.position, s.position) << s.button;
        EXPECT_EQ(line(d, 853), s.counter) << s.button;
        EXPECT_EQ(window_->status_text(1), s.status) << s.button;
    }

    // At the end the next read gives the end-of-tape message; "|<" makes the tape readable.
    tape_read_byte(cpu, tape, tape_traffic, *front_end);
    EXPECT_EQ(warnings, std::vector<int>{22});
    click(d, 860);
    cpu.PC = 0;
    tape_read_byte(cpu, tape, tape_traffic, *front_end);
    EXPECT_EQ(cpu.A, 0x55);
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(TapeDialogTest, WriteEnableBoxDecidesWhetherTheNextSaveWrites)
{
    write_file("blank.k7", QByteArray());
    ASSERT_TRUE(tape_load_path(vg5000, path("blank.k7").toUtf8().constData()));
    EXPECT_FALSE(tape.write_protected); // a tape the user opens is writable
    tape_set_protected(tape, *front_end, true);
    QWidget* d = open();
    ASSERT_EQ(tape.write_protected, 1);
    EXPECT_FALSE(control(d, 852)->isChecked());

    // Enabled: a save of 600 bytes goes on the tape, the counter following at 512.
    click(d, 852);
    EXPECT_FALSE(tape.write_protected);
    EXPECT_EQ(window_->status_text(2), "(W) blank.k7");
    for (int i = 0; i < 600; ++i) {
        cpu.A = static_cast<uint8_t>(i);
        tape_write_byte(cpu, machine, config, tape, tape_traffic, *front_end);
        if (i == 510) {
            EXPECT_EQ(line(d, 853), "0000");
        }
    }
    EXPECT_EQ(line(d, 853), "0001");
    EXPECT_EQ(tape.length, 600);
    EXPECT_TRUE(warnings.empty());

    // Unchecked while the save goes on: the next byte is refused with Msg::tape_write_protected.
    click(d, 852);
    EXPECT_TRUE(tape.write_protected);
    EXPECT_EQ(window_->status_text(2), "(R) blank.k7");
    cpu.A = 0xAA;
    tape_write_byte(cpu, machine, config, tape, tape_traffic, *front_end);
    EXPECT_EQ(warnings, std::vector<int>{24});
    EXPECT_EQ(tape.length, 600);

    // Unload writes the 600 bytes back and empties the unit.
    click(d, 881);
    EXPECT_FALSE(tape.mounted);
    EXPECT_EQ(read_file("blank.k7").size(), 600);
    EXPECT_EQ(line(d, 850), "Pas de cassette");
    EXPECT_EQ(line(d, 853), "0000");
    EXPECT_FALSE(window_->action(Command::unload_tape)->isEnabled());
}

TEST_F(TapeDialogTest, LoadMountsTheChosenFileAndClosingLeavesTheTape)
{
    text_language = 1;
    write_file("game.k7", game_tape());
    QWidget* d = open();
    EXPECT_EQ(line(d, 850), "Tape unit is empty"); // the language of the opening
    answering(
        QMessageBox::Yes, [&] { click(d, 880); }, path("game.k7"));
    EXPECT_TRUE(tape.mounted);
    EXPECT_EQ(tape.length, 1300);
    EXPECT_EQ(line(d, 850), "game.k7");
    EXPECT_EQ(control<QListWidget>(d, 851)->count(), 1);

    // A chooser cancelled keeps the tape in the unit, where it was.
    tape_set_position(vg5000, 700);
    answering(QMessageBox::Yes, [&] { click(d, 880); });
    EXPECT_TRUE(tape.mounted);
    EXPECT_EQ(std::string(tape.path), path("game.k7").toStdString());
    EXPECT_EQ(tape.position, 700);
    EXPECT_EQ(line(d, 850), "game.k7");

    // Escape closes; the tape stays, and a new opening shows it.
    QTest::keyClick(d, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tape_dialog_is_open());
    EXPECT_EQ(tape_dialog_window(), nullptr);
    tape_show_counter(); // nothing while closed
    EXPECT_TRUE(tape.mounted);
    d = open();
    EXPECT_EQ(line(d, 850), "game.k7");
    QTest::keyClick(d, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tape_dialog_is_open());
}

// The mounted K7 written as the ROM's sound from the dialog's menu, to a file the user names;
// the sound file, mounted, holds as long a tape as the K7 made into sound.
TEST_F(TapeDialogTest, WritesTheK7AsAWav)
{
    write_file("game.k7", game_tape());
    ASSERT_TRUE(tape_load_path(vg5000, path("game.k7").toUtf8().constData()));
    QWidget* d = open();
    ASSERT_EQ(d->actions().size(), 1);
    QAction* write_wav = d->actions()[0];
    EXPECT_EQ(write_wav->text(), QString::fromUtf8("Écrire la cassette en WAV…"));
    EXPECT_TRUE(write_wav->isEnabled());
    answering(
        QMessageBox::Yes, [&] { write_wav->trigger(); }, path("game.wav"));
    const std::vector<uint8_t> k7(tape.data, tape.data + tape.length);
    const TapeSignal made = k7_to_signal(k7, kBaud1200);
    EXPECT_EQ(read_file("game.wav").size(), 44 + made.length + (made.length & 1));
    EXPECT_EQ(read_file("game.k7"), game_tape()); // the K7 stays as it was
    ASSERT_TRUE(tape_load_path(vg5000, path("game.wav").toUtf8().constData()));
    EXPECT_EQ(wav_tape.signal.length, made.length);
    EXPECT_FALSE(write_wav->isEnabled()); // a sound tape is sound already
    EXPECT_TRUE(warnings.empty());
    click(d, 881);
}

// A sound tape: the counter in seconds, position, progress and level in the list, moves of five
// seconds.
TEST_F(TapeDialogTest, SoundTapeShowsSecondsAndLevel)
{
    // The motor's delay, a leader, forty bytes, the run-on: 2.6 s of sound.
    TapeSignal s = k7_to_signal(std::vector<uint8_t>(40, 0x55), kBaud1200);
    ASSERT_TRUE(sound_file_write(path("song.wav").toUtf8().constData(), s));
    ASSERT_TRUE(tape_load_path(vg5000, path("song.wav").toUtf8().constData()));
    QWidget* d = open();
    EXPECT_EQ(line(d, 850), "song.wav");
    EXPECT_EQ(line(d, 853), "0000");
    EXPECT_EQ(line(d, 851, 0), "0000.0 s / 0002.6 s  (0 %)");
    EXPECT_TRUE(line(d, 851, 1).endsWith(QString::fromUtf8("░░░░░░░░░░")))
        << line(d, 851, 1).toStdString();
    click(d, 864); // 5 s on: the end
    EXPECT_DOUBLE_EQ(wav_tape_seconds(wav_tape), wav_tape_length_seconds(wav_tape));
    click(d, 860);
    wav_tape_set_seconds(vg5000, 1.3); // in the leader: full level
    EXPECT_EQ(line(d, 853), "0001");
    EXPECT_EQ(line(d, 851, 0), "0001.3 s / 0002.6 s  (50 %)");
    EXPECT_TRUE(line(d, 851, 1).startsWith(QString::fromUtf8("Niveau ███████████")))
        << line(d, 851, 1).toStdString();
    EXPECT_EQ(window_->status_text(1), "1.3/2.6 s");
    click(d, 863);
    EXPECT_EQ(wav_tape_seconds(wav_tape), 0.0);

    EXPECT_EQ(control<QListWidget>(d, 851)->count(), 2);
    EXPECT_TRUE(warnings.empty());
    click(d, 881);
    EXPECT_FALSE(wav_tape.mounted);
}

// The recordings listed with their name, kind, load address and length, and the tape's kind;
// a click on one moves the tape to its start, on a K7 and on a sound tape.
TEST_F(TapeDialogTest, RecordingsAreListedAndOneIsChosenToPlayFrom)
{
    std::vector<uint8_t> two = k7_test::k7_recording(' ', "PROG", 0x49FC, {1, 2, 3, 4}, "10");
    const size_t second = two.size() + 600;
    two.resize(second, 0x00);
    const std::vector<uint8_t> code = k7_test::k7_recording('M', "MC", 0x6000, k7_test::kPrintsRan);
    two.insert(two.end(), code.begin(), code.end());
    write_file("two.k7", QByteArray(reinterpret_cast<const char*>(two.data()), int(two.size())));
    ASSERT_TRUE(tape_load_path(vg5000, path("two.k7").toUtf8().constData()));
    QWidget* d = open();
    auto* list = control<QListWidget>(d, 851);
    EXPECT_EQ(control<QLabel>(d, 854)->text(), "K7");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(line(d, 851, 0), "0000  PROG    BASIC  49FC     4");
    EXPECT_EQ(line(d, 851, 1), "0001  MC      code   6000    10");
    list->setCurrentRow(1);
    emit list->itemClicked(list->item(1));
    EXPECT_EQ(tape.position, int32_t(second));
    EXPECT_EQ(line(d, 853), "0001");
    EXPECT_EQ(window_->status_text(1), "0001/0001");

    // The same tape as sound at 2,400 baud: its headers read from the signal.
    const TapeSignal s = k7_to_signal(two, kBaud2400);
    ASSERT_TRUE(sound_file_write(path("two.wav").toUtf8().constData(), s));
    ASSERT_TRUE(tape_load_path(vg5000, path("two.wav").toUtf8().constData()));
    EXPECT_EQ(control<QLabel>(d, 854)->text(), "WAV  2400 bauds");
    ASSERT_EQ(list->count(), 4); // position, level, then the recordings
    EXPECT_TRUE(line(d, 851, 2).endsWith("PROG    BASIC  49FC     4"))
        << line(d, 851, 2).toStdString();
    EXPECT_TRUE(line(d, 851, 3).endsWith("MC      code   6000    10"))
        << line(d, 851, 3).toStdString();
    EXPECT_FALSE(list->item(0)->flags() & Qt::ItemIsSelectable);
    const std::vector<TapeRecording> found = tape_recordings(tape, wav_tape);
    ASSERT_EQ(found.size(), 2u);
    emit list->itemClicked(list->item(3));
    EXPECT_EQ(wav_tape_sample(wav_tape), found[1].at);
    EXPECT_GT(wav_tape_seconds(wav_tape), 1.0);
    EXPECT_EQ(line(d, 853), QString::asprintf("%04d", int(wav_tape_seconds(wav_tape))));
    emit list->itemClicked(list->item(0)); // a line that is no recording moves nothing
    EXPECT_EQ(wav_tape_sample(wav_tape), found[1].at);
    EXPECT_TRUE(warnings.empty());
    click(d, 881);
    EXPECT_EQ(control<QLabel>(d, 854)->text(), "");
}

} // namespace
