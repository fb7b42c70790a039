// The real program under Xvfb with a window manager, worked through the X keyboard as a user
// would: `make run` opens the emulator's window; CTRL+DELTA stops a program in both keyboard
// modes while Escape leaves it running; Alt+Enter and Escape enter and leave full screen, where
// F11 still saves a snapshot and says so over the picture; Ctrl+Shift+O opens the chooser,
// Ctrl+Shift+V pastes and Ctrl+Shift+Q quits, Qt's own settings kept in the program's folder;
// positions mode types each letter once; the window's frame stays where it was from one run to the
// next. The machine's screen is read back from a snapshot by the headless runner; the captures are
// checked and kept on failure.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/shared_data.h"
#include "support/test_machine.h"
#include "support/x_capture.h"
#include "support/x_session.h"

namespace {

using xcapture::Picture;
using xsession::wait_until;
using xsession::XSession;

constexpr int kBootMs = 20000; // the window up and BASIC at its prompt, on a slow host

class DesktopKeysX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
        for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/openbox", "/usr/bin/xdotool",
                                 "/usr/bin/xwd", "/usr/bin/xwininfo", "/usr/bin/xprop"}) {
            if (!QFile::exists(QString::fromLatin1(tool))) {
                if (running_in_ci())
                    FAIL() << tool << " missing (scripts/install-deps installs it)";
                GTEST_SKIP() << tool << " missing, test skipped";
            }
        }
        ASSERT_TRUE(dir_.isValid());
        // The ROMs where a user's would be: the data folder's tarvik/roms.
        ASSERT_TRUE(QDir().mkpath(dir_.filePath("data/tarvik")));
        ASSERT_TRUE(QFile::link(QString::fromStdString(shared_path("roms")),
                                dir_.filePath("data/tarvik/roms")));
        const QString display = xcapture::start_xvfb(server_, "1024x768x24");
        ASSERT_FALSE(display.isEmpty());
        x_ = std::make_unique<XSession>(display);
        x_->set_home(dir_.path());
        ASSERT_TRUE(x_->start("/usr/bin/openbox", {}));
        ASSERT_TRUE(x_->wait_for_window_manager());
        ASSERT_TRUE(x_->run("/usr/bin/setxkbmap", {"us"})) << x_->error();
    }
    void TearDown() override
    {
        x_.reset(); // the programs first, then their server
        server_.kill();
        server_.waitForFinished(5000);
        if (HasFailure()) {
            dir_.setAutoRemove(!keep_failed_test_dirs());
            std::fprintf(stderr, "captures kept in %s\n", dir_.path().toUtf8().constData());
        }
    }

    // Starts the program and waits for its main window with BASIC up; returns its id.
    QString start_program(const QStringList& args = {})
    {
        if (!x_->start(QStringLiteral(TARVIK_PROGRAM), args, dir_.path()))
            return QString();
        const QString w = x_->wait_for_window("VG5000", kBootMs);
        if (!w.isEmpty()) {
            x_->run("/usr/bin/xdotool", {"windowactivate", "--sync", w});
            QThread::msleep(3000); // BASIC boots
        }
        return w;
    }
    bool keys(const QStringList& args) { return x_->run("/usr/bin/xdotool", args); }
    // Types `text`, one key every 80 ms, each line ended with Return.
    bool type(const QString& text)
    {
        const QStringList lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (!lines[i].isEmpty() && !keys({"type", "--delay", "80", lines[i]}))
                return false;
            if (i + 1 < lines.size() && !keys({"key", "Return"}))
                return false;
        }
        return true;
    }
    // The window is gone (the program ended).
    bool window_gone(const QString& window, int deadline_ms)
    {
        return wait_until(
            [&] {
                return !x_->run("/usr/bin/xwininfo", {"-id", window});
            },
            deadline_ms, 100);
    }
    qint64 pid_of(const QString& window)
    {
        QString out;
        x_->run("/usr/bin/xdotool", {"getwindowpid", window}, &out);
        return out.trimmed().toLongLong();
    }
    // Ends the program through its normal shut-down (SIGTERM) and waits for its window to go.
    bool stop_program(const QString& window)
    {
        const qint64 pid = pid_of(window);
        if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGTERM) != 0)
            return false;
        return window_gone(window, 10000);
    }
    // The whole screen, kept as NAME.xwd in the test's folder.
    Picture capture(const QString& name)
    {
        const QString path = dir_.filePath(name + ".xwd");
        if (!x_->dump_screen(path))
            return Picture();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? xcapture::read_xwd(f.readAll()) : Picture();
    }
    // The machine's screen as text: F11 saves a snapshot, the headless runner reads it back.
    QString screen_text()
    {
        const QString snapshots = dir_.filePath("data/tarvik");
        const int before = QDir(snapshots).entryList({"*.mrx"}).size();
        keys({"key", "F11"});
        if (!wait_until([&] { return QDir(snapshots).entryList({"*.mrx"}).size() > before; },
                        10000))
            return QString();
        QThread::msleep(300);
        const QString last = snapshots + "/" + QDir(snapshots).entryList({"*.mrx"}).last();
        QString text;
        x_->run(QStringLiteral(TARVIK_CLI),
                {"--rom-dir", dir_.filePath("data/tarvik/roms"), "--load-snapshot", last,
                 "--seconds", "0", "--screen-text"},
                &text);
        return text;
    }
    // The absolute top left of a window, from xwininfo.
    QPoint place(const QString& window)
    {
        QString out;
        x_->run("/usr/bin/xwininfo", {"-id", window}, &out);
        const auto x = QRegularExpression("Absolute upper-left X:\\s+(-?\\d+)").match(out);
        const auto y = QRegularExpression("Absolute upper-left Y:\\s+(-?\\d+)").match(out);
        return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
    }
    QSize size_of(const QString& window)
    {
        QString out;
        x_->run("/usr/bin/xwininfo", {"-id", window}, &out);
        const auto w = QRegularExpression("Width:\\s+(\\d+)").match(out);
        const auto h = QRegularExpression("Height:\\s+(\\d+)").match(out);
        return QSize(w.captured(1).toInt(), h.captured(1).toInt());
    }

    QTemporaryDir dir_;
    QProcess server_;
    std::unique_ptr<XSession> x_;
};

// Rows of the screen text whose content (after the margin column) starts with `line`.
int rows_starting(const QString& screen, const QString& line)
{
    int n = 0;
    for (const QString& row : screen.split('\n'))
        n += row.mid(1).startsWith(line);
    return n;
}

TEST_F(DesktopKeysX11, MakeRunOpensTheEmulatorsWindow)
{
    // `make run` with the build of this test and the shared ROMs: the emulator's window, not the
    // processor test nor a ROM box.
    const QString build = QStringLiteral(TARVIK_BUILD_DIR);
    const bool had_link = QFileInfo(build + "/roms").isSymLink() || QFile::exists(build + "/roms");
    ASSERT_TRUE(x_->start("/usr/bin/make", {"-s", "-C", QStringLiteral(TARVIK_SOURCE_DIR), "run",
                                            "BUILD=" + build, "SHARED=" TARVIK_SHARED_DIR}));
    const QString w = x_->wait_for_window("TARVIK", 120000);
    ASSERT_FALSE(w.isEmpty());
    QString name;
    x_->run("/usr/bin/xdotool", {"getwindowname", w}, &name);
    EXPECT_TRUE(name.contains("VG5000")) << name.toStdString();
    capture("make_run");
    EXPECT_TRUE(stop_program(w));
    if (!had_link)
        QFile::remove(build + "/roms");
}

TEST_F(DesktopKeysX11, CtrlDeltaStopsAProgramInBothModesAndEscapeDoesNot)
{
    const QString w = start_program();
    ASSERT_FALSE(w.isEmpty());
    // Escape in a window leaves the running program alone.
    ASSERT_TRUE(type("10 GOTO 10\nRUN\n"));
    QThread::msleep(500);
    keys({"key", "Escape"});
    QThread::msleep(500);
    QString screen = screen_text();
    EXPECT_EQ(rows_starting(screen, "RUN"), 1) << screen.toStdString();
    // Characters mode: Ctrl+Delete is CTRL+DELTA. BASIC restarts on a clear screen.
    keys({"key", "ctrl+Delete"});
    QThread::msleep(1000);
    screen = screen_text();
    EXPECT_EQ(rows_starting(screen, "RUN"), 0) << screen.toStdString();
    EXPECT_EQ(rows_starting(screen, "Ok!"), 1) << screen.toStdString();
    // Positions mode (F7): Ctrl+Backspace, DELTA's place on the keyboard.
    keys({"key", "F7"});
    QThread::msleep(300);
    ASSERT_TRUE(type("RUN\n"));
    QThread::msleep(500);
    screen = screen_text();
    ASSERT_EQ(rows_starting(screen, "RUN"), 1) << screen.toStdString();
    keys({"keydown", "ctrl", "sleep", "0.1", "key", "BackSpace", "sleep", "0.2", "keyup", "ctrl"});
    QThread::msleep(1000);
    screen = screen_text();
    EXPECT_EQ(rows_starting(screen, "RUN"), 0) << screen.toStdString();
    // The program is kept.
    keys({"key", "F7"});
    QThread::msleep(300);
    ASSERT_TRUE(type("LIST\n"));
    QThread::msleep(500);
    screen = screen_text();
    EXPECT_EQ(rows_starting(screen, "10 GOTO 10"), 1) << screen.toStdString();
    // The Machine menu holds the program reset with its key.
    keys({"key", "F10", "Right"});
    QThread::msleep(1500);
    capture("machine_menu");
    keys({"key", "Escape", "Escape"});
    EXPECT_TRUE(stop_program(w));
}

TEST_F(DesktopKeysX11, FullScreenWithAltEnterAndEscapeAndItsNotices)
{
    const QString w = start_program();
    ASSERT_FALSE(w.isEmpty());
    const QSize windowed = size_of(w);
    keys({"key", "alt+Return"});
    ASSERT_TRUE(wait_until([&] { return size_of(w) == QSize(1024, 768); }, 5000))
        << size_of(w).width() << "x" << size_of(w).height();
    const Picture before = capture("full_screen");
    // F11 is still the quick snapshot, said over the picture at its bottom left.
    const QString snapshots = dir_.filePath("data/tarvik");
    keys({"key", "F11"});
    ASSERT_TRUE(wait_until([&] { return !QDir(snapshots).entryList({"*.mrx"}).isEmpty(); }, 10000));
    QThread::msleep(300);
    const Picture after = capture("full_screen_notice");
    ASSERT_EQ(after.width, 1024);
    int changed = 0;
    for (int y = 768 - 60; y < 768; ++y)
        for (int x = 0; x < 400; ++x)
            changed += before.at(x, y) != after.at(x, y);
    EXPECT_GT(changed, 200) << "the notice over the picture";
    EXPECT_EQ(size_of(w), QSize(1024, 768)) << "F11 does not leave full screen";
    // Escape leaves it.
    keys({"key", "Escape"});
    ASSERT_TRUE(wait_until([&] { return size_of(w) == windowed; }, 5000))
        << size_of(w).width() << "x" << size_of(w).height();
    capture("windowed_again");
    EXPECT_TRUE(stop_program(w));
}

TEST_F(DesktopKeysX11, CtrlShiftOpensPastesAndQuits)
{
    const QString w = start_program();
    ASSERT_FALSE(w.isEmpty());
    // Ctrl+Shift+O opens the chooser; a text copied from its name field (Ctrl+C there) is on
    // the clipboard, which Ctrl+Shift+V then types on the machine, without a dialog.
    keys({"key", "ctrl+shift+o"});
    const QString chooser = x_->wait_for_window("^(Open|Ouvrir)$", 10000);
    ASSERT_FALSE(chooser.isEmpty());
    QThread::msleep(500);
    type("PRINT 6*7");
    keys({"key", "ctrl+a", "ctrl+c", "Escape"});
    ASSERT_TRUE(
        wait_until([&] { return x_->wait_for_window("^(Open|Ouvrir)$", 100).isEmpty(); }, 5000));
    // Qt's own state of the chooser is kept in the program's folder, not beside it.
    EXPECT_TRUE(wait_until(
        [&] { return QFile::exists(dir_.filePath("config/tarvik/QtProject.conf")); }, 5000));
    EXPECT_FALSE(QFile::exists(dir_.filePath("config/QtProject.conf")));
    x_->run("/usr/bin/xdotool", {"windowactivate", "--sync", w});
    keys({"key", "ctrl+shift+v"});
    QThread::msleep(1000);
    keys({"key", "Return"});
    QThread::msleep(500);
    const QString screen = screen_text();
    EXPECT_EQ(rows_starting(screen, "PRINT 6*7"), 1) << screen.toStdString();
    EXPECT_EQ(rows_starting(screen, " 42"), 1) << screen.toStdString();
    EXPECT_TRUE(x_->wait_for_window("Simul", 200).isEmpty()) << "no typing dialog";
    // Ctrl+Shift+Q quits.
    keys({"key", "ctrl+shift+q"});
    EXPECT_TRUE(window_gone(w, 10000));
}

TEST_F(DesktopKeysX11, PositionsModeTypesEachLetterOnceAndSaysSo)
{
    const QString w = start_program();
    ASSERT_FALSE(w.isEmpty());
    keys({"key", "F7"});
    QThread::msleep(300);
    capture("positions_status"); // the status bar says "Keys: positions"
    // xdotool type: SHIFT down, key down, SHIFT up, key up for each capital. On the US layout
    // the key where AZERTY has W is Z.
    type("NEW");
    QThread::msleep(300);
    keys({"key", "shift+n"});
    QThread::msleep(300);
    keys({"keydown", "k", "sleep", "0.03", "keyup", "k"});
    QThread::msleep(500);
    const QString screen = screen_text();
    EXPECT_EQ(rows_starting(screen, "NEZNK"), 1) << screen.toStdString();
    EXPECT_TRUE(stop_program(w));
}

TEST_F(DesktopKeysX11, TheFrameKeepsItsPlaceFromOneRunToTheNext)
{
    // Moved away from the centre, then three runs: the window comes back where it was left.
    QString w = start_program();
    ASSERT_FALSE(w.isEmpty());
    const QPoint before = place(w);
    keys({"windowmove", w, "100", "150"});
    ASSERT_TRUE(wait_until([&] { return place(w) != before; }, 10000));
    const QPoint left = place(w);
    ASSERT_TRUE(stop_program(w));
    for (int run = 0; run < 3; ++run) {
        w = start_program();
        ASSERT_FALSE(w.isEmpty());
        // The window manager frames the window a moment after it is shown.
        wait_until([&] { return place(w) == left; }, 10000);
        EXPECT_EQ(place(w), left) << "run " << run << ": " << place(w).x() << "," << place(w).y();
        capture(QStringLiteral("run%1").arg(run));
        ASSERT_TRUE(stop_program(w));
    }
}

} // namespace
