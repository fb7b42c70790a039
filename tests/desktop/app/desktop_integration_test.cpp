// The desktop program's place on a Linux desktop, on the offscreen platform: the command line,
// the recent files and their file, files dropped on the window, save dialogs that confirm a
// replacement, PNG screenshots with the bitmap's pixels, and the tape recovery file.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/commands.h"
#include "app/main_window.h"
#include "app/open_file.h"
#include "app/preferences.h"
#include "app/tape_recovery.h"
#include "app/ui_actions.h"
#include "devices/key_sim.h"
#include "dialogs/file_dialog.h"
#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "media/screenshot.h"
#include "media/screenshot_png.h"
#include "media/sound_file.h"
#include "media/tape.h"
#include "media/tape_convert.h"
#include "media/user_folders.h"
#include "media/wav_tape.h"
#include "support/desktop_fixture.h"
#include "support/scratch_dir.h"
#include "support/shared_data.h"
#include "support/test_machine.h"
#include "system/basic_entry.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/settings_file.h"
#include "system/snapshot.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "text/version.h"

namespace {

// Each row is parsed with "tarvik" in front, in the place of the program's own name. An exit code
// of -1 means the program goes on to start, 0 that it prints something and ends, 2 that the
// command line is refused, as it is for two files or for --run together with --no-run.
TEST(CommandLine, OptionsAndTheFile)
{
    const struct {
        QStringList args;
        int exit_code;
        const char* file;
        // A file alone is enough to make this true; --no-run turns it off, and without a file it
        // stays false.
        bool run;
        // These are indexes, not the typed values, and -1 means the option was not given: "1.0"
        // gives 0 and "1.1" gives 1, 32 gives 1 and 48 gives 2, "fr_FR" gives 0 and "en" gives 1.
        int basic, ram, language;
        bool full_screen;
    } cases[] = {
        {{}, -1, "", false, -1, -1, -1, false},
        {{"game.k7"}, -1, "game.k7", true, -1, -1, -1, false},
        {{"--no-run", "game.k7"}, -1, "game.k7", false, -1, -1, -1, false},
        {{"--run", "game.k7"}, -1, "game.k7", true, -1, -1, -1, false},
        {{"--basic", "1.0", "--ram", "48", "--language", "en", "--fullscreen"},
         -1,
         "",
         false,
         0,
         2,
         1,
         true},
        {{"--basic=1.1", "--ram=32", "--language=fr_FR"}, -1, "", false, 1, 1, 0, false},
        {{"--help"}, 0, "", false, -1, -1, -1, false},
        {{"--version"}, 0, "", false, -1, -1, -1, false},
        {{"--basic", "2.0"}, 2, "", false, -1, -1, -1, false},
        {{"--ram", "64"}, 2, "", false, -1, -1, -1, false},
        {{"--language", "de"}, 2, "", false, -1, -1, -1, false},
        {{"--frobnicate"}, 2, "", false, -1, -1, -1, false},
        {{"a.k7", "b.k7"}, 2, "", false, -1, -1, -1, false},
        {{"--run", "--no-run", "a.k7"}, 2, "", false, -1, -1, -1, false},
    };
    for (const auto& c : cases) {
        const CommandLine r = command_line_parse(QStringList{"tarvik"} + c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(r.exit_code, c.exit_code) << what;
        // The other fields are compared only when the program would start, so in rows with an exit
        // code of 0 or 2 the table's remaining values are fillers.
        if (r.exit_code >= 0)
            continue;
        EXPECT_EQ(r.file, QString::fromLatin1(c.file)) << what;
        EXPECT_EQ(r.run, c.run) << what;
        EXPECT_EQ(r.rom_version, c.basic) << what;
        EXPECT_EQ(r.ram_expansion, c.ram) << what;
        EXPECT_EQ(r.language, c.language) << what;
        EXPECT_EQ(r.full_screen, c.full_screen) << what;
    }
    const CommandLine help = command_line_parse({"tarvik", "--help"});
    EXPECT_TRUE(help.output.contains("--fullscreen"));
    EXPECT_TRUE(help.output.contains("tarvik [options] [FILE]")) << help.output.toStdString();
    EXPECT_EQ(command_line_parse({"tarvik", "--version"}).output,
              QStringLiteral("tarvik %1\n").arg(QString::fromUtf8(version_string())));
    // Only the start of the message is compared, so what follows the first line can change without
    // breaking the test.
    const CommandLine bad = command_line_parse({"tarvik", "--ram", "64"});
    EXPECT_TRUE(bad.output.startsWith("tarvik: --ram: \"64\" is not 16, 32 or 48\n"))
        << bad.output.toStdString();
}

// The kind comes from the name alone, as none of these files is created. The suffix needs its dot:
// "k7" by itself is unknown.
TEST(OpenFile, KindsBySuffixInAnyCase)
{
    EXPECT_EQ(open_file_kind("/x/GAME.K7"), OpenKind::tape);
    EXPECT_EQ(open_file_kind("game.k7"), OpenKind::tape);
    EXPECT_EQ(open_file_kind("state.MRX"), OpenKind::snapshot);
    EXPECT_EQ(open_file_kind("list.txt"), OpenKind::text);
    // Only .bas is a listing, which goes into memory as a program; .txt and .lst are plain text, a
    // kind of their own.
    EXPECT_EQ(open_file_kind("list.bas"), OpenKind::listing);
    EXPECT_EQ(open_file_kind("list.lst"), OpenKind::text);
    EXPECT_EQ(open_file_kind("image.png"), OpenKind::unknown);
    EXPECT_EQ(open_file_kind("k7"), OpenKind::unknown);
}

TEST(RecentFiles, TenNewestFirstWithoutRepeatsAndKeptInTheirFile)
{
    QTemporaryDir dir;
    // The configuration folder is a global. It points into the temporary folder while the test
    // runs, so that saving does not overwrite the user's own desktop.conf, and is put back at the
    // end.
    const std::string saved_config = user_folders.config;
    user_folders.config = dir.path().toStdString() + "/";
    QStringList recent;
    for (int i = 0; i < 12; ++i)
        preferences_add_recent(recent, QStringLiteral("/t/game%1.k7").arg(i));
    // Twelve names go in, game0 to game11, and ten are kept: the two oldest, game0 and game1, drop
    // off, which leaves game2 last. The size is asserted because first() and last() need a list
    // that is not empty.
    ASSERT_EQ(recent.size(), kRecentMax);
    EXPECT_EQ(recent.first(), "/t/game11.k7");
    EXPECT_EQ(recent.last(), "/t/game2.k7");
    // Opening one again moves it to the top; a relative name is stored absolute.
    preferences_add_recent(recent, "/t/game5.k7");
    EXPECT_EQ(recent.first(), "/t/game5.k7");
    EXPECT_EQ(recent.count("/t/game5.k7"), 1);
    // game5 was already in the list, so moving it pushes no other name out.
    EXPECT_EQ(recent.size(), kRecentMax);
    preferences_add_recent(recent, "rel.k7");
    EXPECT_EQ(recent.first(), QDir::current().absoluteFilePath("rel.k7"));

    // Kept in desktop.conf with the window's place and the choosers' last folders.
    prefs.recent = recent;
    prefs.window_position = QPoint(12, 34);
    prefs.has_window_position = true;
    file_dialog_last_folders()["tape"] = "/t";
    ASSERT_TRUE(preferences_save());
    EXPECT_TRUE(QFile::exists(dir.filePath("desktop.conf")));
    // Both globals are emptied between saving and loading, so the values checked below can only
    // have come from the file.
    prefs = DesktopPrefs{};
    file_dialog_last_folders().clear();
    preferences_load();
    EXPECT_EQ(prefs.recent, recent);
    EXPECT_EQ(file_dialog_last_folders()["tape"], "/t");
    EXPECT_TRUE(prefs.has_window_position);
    EXPECT_EQ(prefs.window_position, QPoint(12, 34));
    // The preferences and the choosers' folders outlive this test, so they are emptied again for
    // the tests that follow in the same process.
    prefs = DesktopPrefs{};
    file_dialog_last_folders().clear();
    user_folders.config = saved_config;
}

// Adds to the base fixture a started machine, empty preferences and a way to drop files. The tape,
// the typing and the preferences are globals shared by the tests, which is why they are reset on
// both sides of each one.
class DesktopFiles : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        start_machine();
        prefs = DesktopPrefs{};
        // The menu does not follow the list by itself, so it is refreshed after the reset;
        // otherwise it could still show earlier entries.
        window_->update_recent_menu();
    }
    void TearDown() override
    {
        // A test may end while CLOAD is still being typed. The typing is stopped while the machine
        // is still there, so that the next test does not inherit it.
        key_sim_stop(key_sim, run_state, machine);
        prefs = DesktopPrefs{};
        DesktopTest::TearDown();
    }
    // Sends a drag entering the window and, when it is accepted, the drop; returns whether it
    // was accepted.
    bool drop(const QString& path)
    {
        // Both events keep only a pointer to this object, so it has to live until the drop has
        // been delivered.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        // sendEvent returns once the window has handled the event, so its answer can be read at
        // once. A refused drag gets no drop event, as on a real desktop.
        QApplication::sendEvent(window_, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_, &dropped);
        QTest::qWait(20); // the file opens once the drop has finished
        // True says only that the window took the drop, not that the file opened well; callers
        // check the result themselves.
        return true;
    }
};

TEST_F(DesktopFiles, ADroppedTapeIsMountedLoadedAndRunAndJoinsTheRecentFiles)
{
    const std::string k7 = shared_path("tapes/mabool.k7");
    TARVIK_REQUIRE_SHARED(k7);
    // The test mounts a copy, so the shared tape is not the one in use.
    const QString copy = dir_.filePath("mabool.k7");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(k7), copy));
    EXPECT_FALSE(drop(dir_.filePath("picture.png"))); // not a kind the program opens

    ASSERT_TRUE(drop(copy));
    EXPECT_TRUE(tape.mounted);
    EXPECT_STREQ(tape.path, copy.toUtf8().constData());
    // CLOAD is being typed: the game was saved with a line to RUN, and starts itself.
    EXPECT_EQ(run_state.key_sim_state, KeySimState::text_left);
    // The text is compared as a whole string, carriage return included: "CLOAD\r" is six
    // characters.
    const std::string typed(key_sim.text.begin(), key_sim.text.end());
    EXPECT_EQ(typed.substr(0, 6), std::string("CLOAD\r"));
    EXPECT_EQ(typed.find("RUN"), std::string::npos);
    ASSERT_EQ(prefs.recent, QStringList{copy});
    ASSERT_EQ(window_->recent_menu()->actions().size(), 3); // the file, a line, Clear
    // The menu shows the bare file name, while the preferences hold the full path.
    EXPECT_EQ(window_->recent_menu()->actions()[0]->text(), "mabool.k7");

    // The same game as a sound tape: its header is read from the sound, and the same lines
    // are typed.
    const QString wav = dir_.filePath("mabool.wav");
    const std::vector<uint8_t> bytes = read_file(k7);
    // The sound tape is made from the same bytes, turned into a 1200 baud signal, so both drops
    // should lead to the same typing.
    ASSERT_TRUE(sound_file_write(wav.toUtf8().constData(), k7_to_signal(bytes, kBaud1200)));
    // The first drop's typing is ended here, so that the second drop starts its own.
    key_sim_stop(key_sim, run_state, machine);
    ASSERT_TRUE(drop(wav));
    EXPECT_TRUE(wav_tape.mounted);
    EXPECT_EQ(std::string(key_sim.text.begin(), key_sim.text.end()).substr(0, 6),
              std::string("CLOAD\r"));
    key_sim_stop(key_sim, run_state, machine);

    // A dropped file that is missing is said in a box.
    QFile::remove(dir_.filePath("gone.mrx"));
    QFile gone(dir_.filePath("gone.mrx"));
    ASSERT_TRUE(gone.open(QIODevice::WriteOnly));
    gone.close();
    gone.remove();
    QString error;
    // open_file is called directly, without the window: the failure comes back as text that ends
    // with the file's name, ready for a caller to show.
    EXPECT_FALSE(open_file(window_->machine(), dir_.filePath("gone.mrx"), false, error));
    EXPECT_TRUE(error.endsWith("gone.mrx"));
}

// A dropped listing goes into memory at once and runs; a bad one is refused in a box naming
// its line, the program left as it was; File > Save BASIC listing writes the program back.
TEST_F(DesktopFiles, ADroppedListingRunsAndTheMenuSavesItBack)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    ASSERT_TRUE(rom_load_images(vg5000, shared_path("roms").c_str()).usable[1]);
    // Index 1 is the BASIC 1.1 image whose loading was just checked. It is selected before the
    // reset, so that the machine starts afresh on it.
    config.rom_version = 1;
    hard_reset(vg5000);
    text_language = 1;
    window_->apply_language();
    const QByteArray listing = "20 GOTO 20\r\n10 PRINT \"é\";6*7\r\n";
    const QByteArray listed = "10 PRINT \"é\";6*7\n20 GOTO 20\n";
    // The file is closed when the helper returns, so its bytes are on disk before the path is
    // dropped or opened.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    ASSERT_TRUE(drop(write("prog.bas", listing)));
    EXPECT_EQ(basic_listing_from_memory(vg5000), listed.toStdString());
    EXPECT_EQ(run_state.key_sim_state, KeySimState::none); // nothing typed
    EXPECT_EQ(prefs.recent, QStringList{dir_.filePath("prog.bas")});
    // Dropped while that program runs (20 GOTO 20): BASIC is restarted, then it goes in.
    for (int i = 0; i < 20000; ++i)
        run_cycles(vg5000, 200);
    ASSERT_TRUE(drop(write("other.bas", "10 PRINT 1\n")));
    EXPECT_EQ(basic_listing_from_memory(vg5000), "10 PRINT 1\n");
    // Puts the two-line program back, as the checks on the refused listing and on the saved file
    // compare against it.
    ASSERT_TRUE(drop(dir_.filePath("prog.bas")));
    EXPECT_EQ(basic_listing_from_memory(vg5000), listed.toStdString());

    QStringList boxes;
    QString saved_as = dir_.filePath("back.bas");
    // A modal box or chooser holds its caller in an event loop of its own. The timer keeps ticking
    // inside that loop, so it can answer dialogs that the test's own code cannot reach.
    QTimer poller;
    poller.setInterval(5);
    QObject::connect(&poller, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            box->button(QMessageBox::Ok)->click();
        } else if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            if (!chooser->isVisible())
                return;
            EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptSave);
            chooser->findChild<QLineEdit*>("fileNameEdit")->setText(saved_as);
            // accept() is public in QDialog but protected in QFileDialog, hence the cast; the call
            // is virtual, so the chooser's own version still runs.
            QTimer::singleShot(0, chooser, [chooser] { static_cast<QDialog*>(chooser)->accept(); });
        }
    });
    poller.start();
    EXPECT_FALSE(window_->open_path(write("bad.bas", "10 PRINT\n20 PRINT \"ë\"\n"), true));
    // The action is looked up by its object name, as its label changes with the language.
    QAction* save = window_->findChild<QAction*>("save_listing");
    ASSERT_NE(save, nullptr);
    QMenu* file_menu = window_->menuBar()->actions().value(0)->menu();
    ASSERT_NE(file_menu, nullptr);
    emit file_menu->aboutToShow(); // the label follows the language when the menu opens
    EXPECT_EQ(save->text(), "Save BASIC listing…");
    save->trigger();
    poller.stop();
    // The only box is the one for the bad listing: back.bas did not exist, so saving had no
    // replacement to confirm.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("Line 2:")) << boxes[0].toStdString();
    EXPECT_EQ(basic_listing_from_memory(vg5000), listed.toStdString());
    QFile back(saved_as);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), listed);
    EXPECT_TRUE(window_->notice().endsWith(saved_as)) << window_->notice().toStdString();
}

// A save dialog: its title and the confirmation before replacing a file; No goes back to the
// dialog (then cancelled here), Yes replaces the file.
TEST_F(DesktopFiles, SavingOverAFileAsksFirst)
{
    text_language = 1;
    window_->apply_language();
    const QString target = dir_.filePath("state.mrx");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    // No comes first, so that the file still holds "old" when the second round asks again.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QStringList seen;
        int choosers = 0;
        QTimer poller;
        poller.setInterval(5);
        QObject::connect(&poller, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen << box->text();
                box->button(answer)->click();
            } else if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
                if (!chooser->isVisible())
                    return;
                // For No, the first tick names the file, a later one answers the question, and the
                // next finds the chooser back, counts 2 and cancels it. For Yes, the chooser
                // closes once the file is accepted.
                if (++choosers == 1) {
                    seen << chooser->windowTitle();
                    EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptSave);
                    chooser->findChild<QLineEdit*>("fileNameEdit")->setText(target);
                    // Accepted after this tick: the question it asks opens its own loop, in
                    // which this poller must be able to run again.
                    QTimer::singleShot(0, chooser,
                                       [chooser] { static_cast<QDialog*>(chooser)->accept(); });
                } else {
                    chooser->reject(); // back in the dialog after No: give up
                }
            }
        });
        poller.start();
        window_->run_command(Command::save_snapshot);
        poller.stop();
        // Exactly two entries are expected, the chooser's title and then the question. Coming back
        // to the chooser after No adds none.
        ASSERT_EQ(seen.size(), 2) << seen.join('|').toStdString();
        EXPECT_EQ(seen[0], "Save the snapshot");
        EXPECT_TRUE(seen[1].contains("already exists")) << seen[1].toStdString();
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // After No the three old bytes must be untouched; after Yes the size must be the header
        // plus the current length of the tape.
        if (answer == QMessageBox::No)
            EXPECT_EQ(f.readAll(), "old");
        else
            EXPECT_EQ(f.size(), kSnapshotHeaderSize + tape.length);
    }
    EXPECT_TRUE(window_->notice().endsWith(target)) << window_->notice().toStdString();
}

TEST_F(DesktopFiles, PngScreenshotsHoldTheBitmapsPixels)
{
    // The pattern mixes x and y, so that neighbouring pixels differ: (1, 0) gives 0x020007 and (0,
    // 1) gives 0x000200. A shifted column, a flipped row or swapped colours in one format would
    // then show against the other.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            screen.pixels[y * kScreenWidth + x] =
                static_cast<uint32_t>((x * 7) ^ (y << 9) ^ (x << 17)) & 0xFFFFFF;
    // pixel_repeat is the number of buffer columns that one picture column covers. The picture's
    // width is divided by it, while the height stays the same.
    for (int repeat : {3, 2}) {
        ef9345.pixel_repeat = repeat;
        const std::string bmp = dir_.filePath("shot.bmp").toStdString();
        const std::string png = dir_.filePath("shot.png").toStdString();
        ASSERT_TRUE(ui_write_screenshot(window_->machine(), bmp));
        ASSERT_TRUE(ui_write_screenshot(window_->machine(), png));
        QFile png_file(QString::fromStdString(png));
        ASSERT_TRUE(png_file.open(QIODevice::ReadOnly));
        // QImage can recognise a picture by its contents whatever its suffix, so the PNG signature
        // is checked separately: a bitmap written under a .png name would otherwise pass. The
        // length is given so that exactly eight bytes are compared.
        EXPECT_TRUE(png_file.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
        const QImage from_bmp(QString::fromStdString(bmp));
        const QImage from_png(QString::fromStdString(png));
        // The runner's own PNG encoder, decoded by Qt, too.
        const std::vector<uint8_t> core = screenshot_png(ef9345, screen);
        const QImage from_core =
            QImage::fromData(core.data(), static_cast<int>(core.size()), "PNG");
        // The three sizes are asserted before the loop, which uses the bitmap's bounds to read all
        // three pictures.
        ASSERT_EQ(from_bmp.size(), QSize(kScreenWidth / repeat, kScreenHeight));
        ASSERT_EQ(from_png.size(), from_bmp.size());
        ASSERT_EQ(from_core.size(), from_bmp.size());
        int differ = 0;
        for (int y = 0; y < from_bmp.height(); ++y)
            for (int x = 0; x < from_bmp.width(); ++x) {
                // The mask drops the top byte, the alpha channel, which may differ between the
                // formats without changing the colour.
                differ += (from_png.pixel(x, y) & 0xFFFFFF) != (from_bmp.pixel(x, y) & 0xFFFFFF);
                differ += (from_core.pixel(x, y) & 0xFFFFFF) != (from_bmp.pixel(x, y) & 0xFFFFFF);
            }
        EXPECT_EQ(differ, 0) << "pixel repeat " << repeat;
    }
    // pixel_repeat belongs to a global, so it is set back to 3 for the tests that follow.
    ef9345.pixel_repeat = 3;
}

TEST_F(DesktopFiles, RecordingsThatCannotBeWrittenBackAreKeptForTheNextStart)
{
    const QString k7 = dir_.filePath("mine.k7");
    // The test never creates mine.k7; loading the path still has to succeed and leave a tape
    // mounted.
    ASSERT_TRUE(tape_load_path(vg5000, k7.toUtf8().constData()));
    ASSERT_EQ(tape.mounted, 1);
    EXPECT_EQ(tape_recovery_find(k7), QString());
    const uint8_t bytes[] = {0xD3, 0xD3, 0x42};
    // The bytes go straight into the tape's buffer, in place of a recording made by the machine.
    // The capacity check keeps the loop inside that buffer, and the modified flag marks the tape
    // as holding something its file lacks.
    tape.write_protected = false;
    for (uint8_t b : bytes) {
        if (tape.length >= tape.capacity)
            break;
        tape.data[tape.length++] = b;
    }
    tape.modified = true;
    // The copy lies beside the tape, under its full name with a suffix added: mine.k7 gives
    // mine.k7.recovery.k7. Looking it up by the tape's name found nothing before and must find it
    // now.
    const QString kept = tape_recovery_save(window_->machine());
    EXPECT_EQ(kept, k7 + ".recovery.k7");
    EXPECT_EQ(tape_recovery_find(k7), kept);
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(reinterpret_cast<const char*>(tape.data), tape.length));
    // The flag is cleared so that the fixture's clean-up does not meet a tape with unsaved
    // recordings.
    tape.modified = false;
}

// No ROM at all (a first start): the box says so, lists the places searched one a line and
// offers to choose a file, which is checked and copied into the user's ROM folder with the
// character ROM found beside it; the program then starts on them.
TEST(DesktopStartup, WithoutRomsTheBoxOffersToChooseOneAndCopiesIt)
{
    const std::string rom = shared_path("roms/vg5k11.bin");
    TARVIK_REQUIRE_SHARED(rom);
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    // The working directory and the data folders both lead into the temporary folder, where no ROM
    // has its usual name or place, so that the start finds none.
    QDir::setCurrent(dir.path());
    rom_data_dirs = {dir.filePath("data").toStdString()};
    // The name is unlike a ROM's usual one on purpose: the copy must still arrive as vg5k11.bin.
    const QString chosen = dir.filePath("my basic.rom");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(rom), chosen));
    const std::string charset = shared_path("roms/charset.rom");
    TARVIK_REQUIRE_SHARED(charset);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(charset), dir.filePath("charset.rom")));

    auto* window = new MainWindow(vg5000);
    QStringList seen, titles;
    QTimer poller;
    poller.setInterval(5);
    QObject::connect(&poller, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->text();
            titles << box->windowTitle();
            // The button has no standard role to ask for, so it is found by its text in the
            // current language. A box without it is simply closed, which keeps the start from
            // waiting for ever.
            QAbstractButton* choose = nullptr;
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QString::fromUtf8(message_text(Msg::rom_choose)))
                    choose = b;
            if (choose)
                choose->click();
            else
                box->done(0);
        } else if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            if (!chooser->isVisible())
                return;
            chooser->findChild<QLineEdit*>("fileNameEdit")->setText(chosen);
            QTimer::singleShot(0, chooser, [chooser] { static_cast<QDialog*>(chooser)->accept(); });
        }
    });
    poller.start();
    // The whole exchange of boxes and chooser happens inside this call, with the timer above
    // giving the answers.
    const bool started = ui_startup(*window);
    poller.stop();
    EXPECT_TRUE(started);
    ASSERT_GE(seen.size(), 1);
    // Each place once, on a line of its own, in the message's own language.
    const QString places = dir.filePath("data") + "/tarvik/roms";
    EXPECT_EQ(seen[0].count(places), 1) << seen[0].toStdString();
    EXPECT_TRUE(seen[0].contains("\n    " + places + "\n")) << seen[0].toStdString();
    // Only the message's first line is compared, as the box puts the list of folders into the
    // text.
    EXPECT_TRUE(seen[0].startsWith(
        QString::fromUtf8(message_text(Msg::rom_none_found)).section('\n', 0, 0)))
        << seen[0].toStdString();
    EXPECT_EQ(titles[0], QString::fromUtf8(message_text(Msg::rom_none_found_caption)));
    // Nothing was found, so the box must not speak of an image that was found and refused; both
    // languages are checked.
    EXPECT_FALSE(seen[0].contains("not usable") || seen[0].contains("inutilisable"));
    EXPECT_TRUE(QFile::exists(places + "/vg5k11.bin"));
    EXPECT_TRUE(QFile::exists(places + "/charset.rom"));
    EXPECT_TRUE(machine.rom_usable[1]);
    // The character ROM was never chosen by hand: it lay beside the chosen file, was copied along
    // with it and must now be the one in use.
    EXPECT_EQ(ef9345_chargen_source(ef9345_charsets), ChargenSource::rom);
    window->close();
    delete window;
    // The globals and the working directory are put back once the window is gone, and before the
    // temporary folder, which was the current one, is removed at the end of the test.
    rom_data_dirs.clear();
    QDir::setCurrent(saved);
}

} // namespace
