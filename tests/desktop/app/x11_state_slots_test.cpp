// Machine states through a real X keyboard: the program under Xvfb with a window manager, a
// BASIC line typed and listed, saved (F2 into slot 1, or File > Save state into a file), another
// program typed over it, then restored (F3, File > Load state), and a damaged state chosen in
// Load state refused. The machine's screen is read back from a snapshot by the headless runner,
// and the window is captured at each step (as PNG, kept in TARVIK_KEEP_CAPTURES when that names
// a folder).
#include <algorithm>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

#include <gtest/gtest.h>

#include "media/start_dir.h"
#include "support/shared_data.h"
#include "support/test_machine.h"
#include "support/x_capture.h"
#include "support/x_session.h"
#include "system/settings_file.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

using xsession::wait_until;
using xsession::XSession;

class X11StateSlots : public xsession::XServerTest {
protected:
    // The program started in a folder of its own, its window active; false (why_ says why) when
    // it did not come up with BASIC's prompt.
    bool start_program()
    {
        why_ = "no roms/ link, no settings file or no X server";
        if (!QFile::link(QString::fromStdString(shared_path("roms")), dir_.filePath("roms")))
            return false;
        start_dir = dir_.path().toStdString() + "/";
        settings_defaults(vg5000); // a settings file: no box at the start
        text_language = 1;
        if (!settings_save(vg5000))
            return false;
        const QString x_display = xcapture::start_xvfb(server_, "1024x768x24");
        if (x_display.isEmpty())
            return false;
        session_ = std::make_unique<XSession>(x_display);
        session_->set_home(dir_.path());
        window_ = session_->start_managed(QStringLiteral(TARVIK_PROGRAM), dir_.path());
        why_ = session_->error();
        if (window_.isEmpty() || !read_geometry() || width_ <= 300)
            return false;
        why_ = "BASIC did not start:\n";
        if (!screen_shows("Ok!")) {
            why_ += last_screen_.toStdString();
            return false;
        }
        return true;
    }
    // Types `line` through the X keyboard, one key every 80 ms, then Return.
    bool type_line(const QString& line)
    {
        return session_->run("/usr/bin/xdotool", {"type", "--delay", "80", line}) &&
               session_->run("/usr/bin/xdotool", {"key", "Return"});
    }
    // Presses the keys named (xdotool's names), 100 ms apart.
    bool keys(const QStringList& names)
    {
        return session_->run("/usr/bin/xdotool", QStringList{"key", "--delay", "100"} + names);
    }
    // The machine's screen as text: F11 saves a numbered snapshot, the headless runner reads it.
    QString screen_text()
    {
        const QString snapshot = dir_.filePath(
            QStringLiteral("data/tarvik/tarvik%1.mrx").arg(++snapshots_, 2, 10, QChar('0')));
        session_->run("/usr/bin/xdotool", {"key", "F11"});
        if (!wait_until([&] { return QFile(snapshot).size() >= 66349; }, 10000))
            return QString();
        QString text;
        session_->run(QStringLiteral(TARVIK_CLI),
                      {"--rom-dir", dir_.filePath("roms"), "--load-snapshot", snapshot, "--seconds",
                       "0", "--screen-text"},
                      &text);
        return text;
    }
    // The screen's rows after their margin column, trimmed.
    QStringList rows()
    {
        last_screen_ = screen_text();
        QStringList rows = last_screen_.split('\n');
        for (QString& row : rows)
            row = row.mid(1).trimmed();
        return rows;
    }
    // Waits until the screen shows `line` as a whole row.
    bool screen_shows(const QString& line, int deadline_ms = 20000)
    {
        return wait_until([&] { return rows().contains(line); }, deadline_ms, 200);
    }
    // Types LIST and waits until its `lists`-th listing shows `line` and BASIC's prompt after
    // it: the line was entered and every key typed was taken.
    bool list_shows(const QString& line, int lists = 1)
    {
        if (!type_line("list"))
            return false;
        return wait_until(
            [&] {
                const QStringList r = rows();
                const int at = int(r.lastIndexOf("LIST"));
                return r.count("LIST") == lists && at >= 0 && r.value(at + 1) == line &&
                       r.value(at + 2) == "Ok!";
            },
            20000, 200);
    }
    // Opens the File menu's entry `downs` places below its first one, which opens the file
    // chooser titled `title`; types `path` in its name field and takes it. False when the
    // chooser did not come or did not go.
    bool choose_in_file_menu(int downs, const QString& title, const QString& path)
    {
        QStringList moves = {"F10", "Down"};
        for (int i = 0; i < downs; ++i)
            moves << "Down";
        moves << "Return";
        if (!keys(moves))
            return false;
        const QString pattern = "^" + QRegularExpression::escape(title) + "$";
        const QString chooser = session_->wait_for_window(pattern, 10000);
        if (chooser.isEmpty())
            return false;
        session_->run("/usr/bin/xdotool", {"windowactivate", "--sync", chooser});
        return session_->run("/usr/bin/xdotool", {"type", "--delay", "20", path}) &&
               keys({"Return"}) &&
               wait_until([&] { return session_->wait_for_window(pattern, 100).isEmpty(); }, 10000);
    }
    // Where the window is now: the window manager or the program may move it (a restored
    // state, a frame put back), so each capture looks for it again.
    bool read_geometry()
    {
        QString geometry;
        if (!session_->run("/usr/bin/xdotool", {"getwindowgeometry", "--shell", window_},
                           &geometry))
            return false;
        for (const QString& line : geometry.split('\n')) {
            const QString value = line.section('=', 1);
            if (line.startsWith("X="))
                left_ = value.toInt();
            else if (line.startsWith("Y="))
                top_ = value.toInt();
            else if (line.startsWith("WIDTH="))
                width_ = value.toInt();
            else if (line.startsWith("HEIGHT="))
                height_ = value.toInt();
        }
        return true;
    }
    // The window's picture (menu bar to status bar, which shows the notices, left out) as it
    // is on the screen now, also kept as `name`.png.
    QImage capture(const QString& name)
    {
        read_geometry();
        QImage image = capture_window(QString(), name + "-screen");
        image = image.copy(left_, top_ + 30, width_, std::max(0, height_ - 70));
        xsession::keep_capture(image, dir_.path(), name + ".png");
        return image;
    }
    // Window `id` alone (the whole screen for an empty id), as `name`.png (kept as the others).
    QImage capture_window(const QString& id, const QString& name)
    {
        const QString xwd = dir_.filePath(name + ".xwd");
        const QStringList which = id.isEmpty() ? QStringList{"-root"} : QStringList{"-id", id};
        if (!session_->run("/usr/bin/xwd", which + QStringList{"-silent", "-out", xwd}))
            return QImage();
        QFile f(xwd);
        f.open(QIODevice::ReadOnly);
        const QImage image = xcapture::to_image(xcapture::read_xwd(f.readAll()));
        xsession::keep_capture(image, dir_.path(), name + ".png");
        return image;
    }
    // The window's picture once two captures a moment apart are the same (a paused machine,
    // its window painted); a null image when it does not settle within 10 seconds.
    QImage settled_capture(const QString& name)
    {
        QImage before = capture(name);
        QImage now;
        const bool settled = wait_until(
            [&] {
                now = capture(name);
                const bool same = !now.isNull() && now == before;
                before = now;
                return same;
            },
            10000, 300);
        return settled ? now : QImage();
    }
    // The share of the pixels that are the same in two window pictures (0 when their sizes
    // differ).
    static double same_picture(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size() || a.isNull())
            return 0.0;
        int same = 0, all = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x, ++all)
                same += a.pixel(x, y) == b.pixel(x, y) ? 1 : 0;
        return all == 0 ? 0.0 : double(same) / all;
    }

    QTemporaryDir dir_;
    int snapshots_ = 0;
    QString last_screen_;
    std::string why_;                                 // what start_program missed
    QString window_;                                  // the program's window id
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0; // the window on the screen
};

// The program's File menu: entries below its first, Open (Unload tape is greyed without a
// tape and skipped).
constexpr int kSaveStateEntry = 6; // Load tape, Typing, Paste, Save listing, Save screenshot
constexpr int kLoadStateEntry = 7;

// F2 saves slot 1, F3 restores it: the window shows the saved picture, LIST the saved program.
// Each step waits for its listing and BASIC's prompt, so that no key typed is still on its way
// when a slot key comes.
TEST_F(X11StateSlots, F2SavesASlotAndF3RestoresIt)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    TARVIK_REQUIRE_X_TOOLS();
    ASSERT_TRUE(start_program()) << why_;

    const QString slot = dir_.filePath("data/tarvik/slots/slot1.tvs");
    const QString thumbnail = dir_.filePath("data/tarvik/slots/slot1.png");
    ASSERT_TRUE(type_line("10 rem slot one"));
    ASSERT_TRUE(list_shows("10 REM SLOT ONE")) << last_screen_.toStdString();
    ASSERT_TRUE(keys({"F2"}));
    ASSERT_TRUE(wait_until([&] { return QFile::exists(slot) && QFile::exists(thumbnail); }, 10000));
    EXPECT_EQ(QImage(thumbnail).size(), QSize(112, 90));
    const QImage saved = capture("slot-saved");

    // Another program typed over it.
    ASSERT_TRUE(type_line("new"));
    ASSERT_TRUE(type_line("10 rem other"));
    ASSERT_TRUE(list_shows("10 REM OTHER", 2)) << last_screen_.toStdString();
    const QImage changed = capture("slot-changed");
    EXPECT_LT(same_picture(changed, saved), 0.999) << "the other program looked the same";

    // F3: the window shows the saved screen again, and LIST the saved program. What the
    // cursor's blink changes stands in both comparisons alike.
    ASSERT_TRUE(keys({"F3"}));
    EXPECT_TRUE(wait_until(
        [&] {
            const QImage restored = capture("slot-restored");
            return same_picture(restored, saved) > 0.999 && same_picture(restored, changed) < 0.999;
        },
        10000))
        << "the restored window is not the saved one";
    ASSERT_TRUE(list_shows("10 REM SLOT ONE", 2)) << last_screen_.toStdString();
    capture("slot-listed");
}

// File > Save state with the machine paused, another program typed (which runs the machine
// again), a damaged state chosen in Load state: refused in a box, nothing changed; then the
// saved state chosen: the window's picture is the saved one, pixel for pixel (the state holds
// the pause: nothing moves), and LIST shows the saved program.
TEST_F(X11StateSlots, LoadStateRestoresThePictureExactlyAndRefusesADamagedState)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    TARVIK_REQUIRE_X_TOOLS();
    ASSERT_TRUE(start_program()) << why_;

    const QString state = dir_.filePath("saved.tvs");
    ASSERT_TRUE(type_line("10 rem saved"));
    ASSERT_TRUE(list_shows("10 REM SAVED")) << last_screen_.toStdString();
    ASSERT_TRUE(keys({"Pause"}));
    const QImage saved = settled_capture("state-saved");
    ASSERT_FALSE(saved.isNull()) << "the paused window did not settle";
    ASSERT_TRUE(choose_in_file_menu(kSaveStateEntry, "Save state...", state)) << session_->error();
    ASSERT_TRUE(wait_until([&] { return QFile(state).size() > 0; }, 10000));

    ASSERT_TRUE(type_line("new"));
    ASSERT_TRUE(type_line("10 rem changed"));
    ASSERT_TRUE(list_shows("10 REM CHANGED", 2)) << last_screen_.toStdString();
    const QImage changed = capture("state-changed");
    EXPECT_LT(same_picture(changed, saved), 0.999) << "the other program looked the same";

    // A damaged state: the box says why, the machine goes on with its own program.
    const QString damaged = dir_.filePath("damaged.tvs");
    QByteArray bytes;
    {
        QFile f(state);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_TRUE(choose_in_file_menu(kLoadStateEntry, "Load state...", damaged))
        << session_->error();
    const QString box = session_->wait_for_window("^Machine state$", 10000);
    ASSERT_FALSE(box.isEmpty()) << "no refusal box";
    // Once the box is painted (mostly light): its icon is the warning sign, the one with yellow
    // in it. The box is captured itself: a capture of the whole screen shows it black.
    int light = 0, yellow = 0;
    EXPECT_TRUE(wait_until(
        [&] {
            const QImage image = capture_window(box, "state-refused");
            light = yellow = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    light += c.red() > 0xA0 && c.green() > 0xA0 && c.blue() > 0xA0;
                    yellow += c.red() > 0xB0 && c.green() > 0x80 && c.blue() < 0x60;
                }
            return light > image.width() * image.height() / 2;
        },
        10000, 200))
        << "the box was not painted";
    EXPECT_GT(yellow, 50) << "no warning sign in the box";
    session_->run("/usr/bin/xdotool", {"windowactivate", "--sync", box});
    ASSERT_TRUE(keys({"Return"}));
    ASSERT_TRUE(wait_until(
        [&] { return session_->wait_for_window("^Machine state$", 100).isEmpty(); }, 10000));
    session_->run("/usr/bin/xdotool", {"windowactivate", "--sync", window_});
    ASSERT_TRUE(list_shows("10 REM CHANGED", 3)) << last_screen_.toStdString();

    // The saved state: its picture exactly, paused; LIST then shows the saved program.
    ASSERT_TRUE(choose_in_file_menu(kLoadStateEntry, "Load state...", state)) << session_->error();
    QImage restored;
    EXPECT_TRUE(wait_until(
        [&] {
            restored = capture("state-restored");
            return restored == saved;
        },
        10000))
        << "the restored window differs from the saved one in "
        << (1.0 - same_picture(restored, saved)) * restored.width() * restored.height()
        << " pixels";
    ASSERT_TRUE(list_shows("10 REM SAVED", 2)) << last_screen_.toStdString();
    capture("state-listed");
}

} // namespace
