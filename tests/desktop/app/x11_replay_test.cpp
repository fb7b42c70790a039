// The real program under Xvfb with a window manager, recording a replay: MABOOL opened by name
// with --record, played for 20 s with keys and the keypad's joystick sent through the X
// keyboard, then quit (the replay written at the exit). tarvik-cli plays the replay back to
// the recording's last checkpoint (the whole state's digest, picture included), and a second
// playback gives the same checkpoints every second and the same final picture. And the rewind
// key: F5 held takes a counting program back to smaller numbers.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/shared_data.h"
#include "support/test_machine.h"
#include "support/x_capture.h"
#include "support/x_session.h"
#include "system/settings_file.h"

namespace {

using xsession::wait_until;
using xsession::XSession;

// What tarvik-cli --replay said and the picture it ended on.
struct Playback {
    int status = -1;
    QString said;
    QByteArray picture;
};

Playback play(const QTemporaryDir& dir, const QString& picture)
{
    QProcess cli;
    cli.setWorkingDirectory(dir.path());
    cli.start(QStringLiteral(TARVIK_CLI), {"--rom-dir", dir.filePath("roms"), "--replay",
                                           dir.filePath("run.tvr"), "--screenshot", picture});
    Playback p;
    if (!cli.waitForFinished(120000))
        return p;
    p.status = cli.exitCode();
    p.said = QString::fromUtf8(cli.readAllStandardError());
    QFile f(dir.filePath(picture));
    if (f.open(QIODevice::ReadOnly))
        p.picture = f.readAll();
    return p;
}

TEST(DesktopReplay, TwentySecondsOfMaboolRecordedPlayBackTheSameTwice)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    TARVIK_REQUIRE_SHARED(shared_path("tapes/mabool.k7"));
    TARVIK_REQUIRE_X_TOOLS();
    QTemporaryDir dir; // removed with everything in it, whatever happens
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(QString::fromStdString(shared_path("tapes/mabool.k7")),
                            dir.filePath("mabool.k7")));
    ASSERT_TRUE(xsession::prepare_start_folder(dir.path()));

    {
        QProcess server;
        XSession x(xcapture::start_xvfb(server, "1024x768x24"));
        x.set_home(dir.path());
        ASSERT_TRUE(x.start("/usr/bin/openbox", {}) && x.wait_for_window_manager()) << x.error();
        ASSERT_TRUE(x.start(QStringLiteral(TARVIK_PROGRAM),
                            {"--record", dir.filePath("run.tvr"), dir.filePath("mabool.k7")},
                            dir.path()));
        const QString window = x.wait_for_window("TARVIK", 20000);
        ASSERT_FALSE(window.isEmpty()) << x.error();
        ASSERT_TRUE(x.run("/usr/bin/xdotool", {"windowactivate", "--sync", window}));

        // 20 s of play: the fire button and the keypad's joystick, arrows and letters between.
        const QStringList moves = {"space", "KP_6", "KP_8", "Right", "KP_4", "KP_2",
                                   "Left",  "KP_0", "Up",   "a",     "Down", "KP_5"};
        QElapsedTimer played;
        played.start();
        for (int i = 0; played.elapsed() < 20000; i++) {
            const QString key = moves[i % moves.size()];
            ASSERT_TRUE(x.run("/usr/bin/xdotool",
                              {"keydown", key, "sleep", "0.15", "keyup", key, "sleep", "0.25"}))
                << x.error();
        }
        // The window as it stands at the end of the play (the game loading its first stage).
        x.dump_screen(dir.filePath("window.xwd"));
        // Quitting writes the replay.
        ASSERT_TRUE(x.run("/usr/bin/xdotool", {"key", "ctrl+shift+q"}));
        EXPECT_TRUE(wait_until(
            [&] {
                QString found;
                x.run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "TARVIK"}, &found);
                return found.trimmed().isEmpty();
            },
            20000));
    }
    ASSERT_TRUE(wait_until([&] { return QFile(dir.filePath("run.tvr")).size() > 0; }, 20000));

    const Playback first = play(dir, "first.png");
    EXPECT_EQ(first.status, 0) << first.said.toStdString();
    EXPECT_TRUE(first.said.contains("matches its recording")) << first.said.toStdString();
    const Playback second = play(dir, "second.png");
    EXPECT_EQ(second.status, 0) << second.said.toStdString();
    EXPECT_FALSE(first.picture.isEmpty());
    EXPECT_EQ(first.picture, second.picture);
}

// The largest number on the screen of the snapshot at `path`, as tarvik-cli reads it back.
long largest_number(XSession& x, const QTemporaryDir& dir, const QString& path)
{
    QString screen;
    if (!x.run(QStringLiteral(TARVIK_CLI),
               {"--rom-dir", dir.filePath("roms"), "--load-snapshot", path, "--seconds", "0",
                "--screen-text"},
               &screen))
        return -1;
    long largest = -1;
    // The counter's rows: numbers alone (not the banner's or the free memory's line).
    for (const QString& row : screen.split('\n'))
        if (QRegularExpression("^[ 0-9]*[0-9][ 0-9]*$").match(row).hasMatch())
            for (const QString& number : row.split(' ', Qt::SkipEmptyParts))
                largest = std::max(largest, number.toLong());
    return largest;
}

// F11's next snapshot, once written; empty when none comes.
QString snapshot(XSession& x, const QTemporaryDir& dir, int& n)
{
    const QString path =
        dir.filePath(QStringLiteral("data/tarvik/tarvik%1.mrx").arg(++n, 2, 10, QChar('0')));
    if (!x.run("/usr/bin/xdotool", {"key", "F11"}) ||
        !wait_until([&] { return QFile(path).size() > 0; }, 10000))
        return QString();
    return path;
}

TEST(DesktopReplay, TheRewindKeyHeldTakesTheMachineBack)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    TARVIK_REQUIRE_X_TOOLS();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(xsession::prepare_start_folder(dir.path()));
    {
        QFile text(dir.filePath("count.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("10 I=I+1:PRINT I;:GOTO 10\rRUN\r");
    }
    QProcess server;
    XSession x(xcapture::start_xvfb(server, "1024x768x24"));
    x.set_home(dir.path());
    ASSERT_TRUE(x.start("/usr/bin/openbox", {}) && x.wait_for_window_manager()) << x.error();
    ASSERT_TRUE(x.start(QStringLiteral(TARVIK_PROGRAM), {dir.filePath("count.txt")}, dir.path()));
    const QString window = x.wait_for_window("TARVIK", 20000);
    ASSERT_FALSE(window.isEmpty()) << x.error();
    ASSERT_TRUE(x.run("/usr/bin/xdotool", {"windowactivate", "--sync", window}));

    // The program counts for a few seconds (the ring takes its states meanwhile).
    int n = 0;
    long before = -1;
    EXPECT_TRUE(wait_until(
        [&] {
            const QString s = snapshot(x, dir, n);
            before = s.isEmpty() ? -1 : largest_number(x, dir, s);
            return before > 600;
        },
        60000, 500));
    ASSERT_TRUE(x.run("/usr/bin/xdotool", {"keydown", "F5", "sleep", "0.5", "keyup", "F5"}));
    const QString after_path = snapshot(x, dir, n);
    ASSERT_FALSE(after_path.isEmpty());
    const long after = largest_number(x, dir, after_path);
    x.dump_screen(dir.filePath("rewound.xwd"));
    EXPECT_GE(after, 0);
    EXPECT_LT(after, before) << "the counter went back from " << before;
}

} // namespace
