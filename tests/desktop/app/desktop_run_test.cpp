// The real program under Xvfb with the real ROM: it boots BASIC, and a capture of its window
// shows the same picture as the headless runner's screenshot of the same boot.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/shared_data.h"
#include "support/x_capture.h"
#include "system/settings_file.h"

namespace {

using namespace xcapture;

TEST(DesktopRun, BootsBasicAndShowsItsScreenInTheWindow)
{
    const std::string rom = shared_path("roms/vg5k11.bin");
    TARVIK_REQUIRE_SHARED(rom);
    const QString xvfb = QStringLiteral("/usr/bin/Xvfb"), xwd = QStringLiteral("/usr/bin/xwd");
    if (!QFile::exists(xvfb) || !QFile::exists(xwd)) {
        if (running_in_ci())
            FAIL() << "Xvfb or xwd missing";
        GTEST_SKIP() << "Xvfb or xwd missing, test skipped";
    }

    QTemporaryDir dir;
    ASSERT_TRUE(QFile::link(QString::fromStdString(shared_path("roms")), dir.filePath("roms")));
    // A settings file of an older version in the start folder (defaults, zoom 200 %), which
    // the program takes over, and the window's last place at the top left.
    start_dir = dir.path().toStdString() + "/";
    settings_defaults();
    ASSERT_TRUE(settings_save());
    ASSERT_TRUE(QDir(dir.path()).mkpath("config/tarvik"));
    QFile prefs(dir.filePath("config/tarvik/desktop.conf"));
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write("[window]\nposition=@Point(0 0)\n");
    prefs.close();

    // The headless runner's picture of the same boot.
    const int seconds = 5;
    QProcess cli;
    cli.setWorkingDirectory(dir.path());
    cli.start(QStringLiteral(TARVIK_CLI),
              {"--rom-dir", dir.filePath("roms"), "--seconds", QString::number(seconds),
               "--screenshot", dir.filePath("ref.bmp")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    QFile ref_file(dir.filePath("ref.bmp"));
    ASSERT_TRUE(ref_file.open(QIODevice::ReadOnly));
    const Picture reference = read_bmp(ref_file.readAll());
    ASSERT_EQ(reference.width, 336);

    QProcess server;
    const QString display = start_xvfb(server, "1024x768x24");
    ASSERT_FALSE(display.isEmpty()) << server.readAllStandardError().toStdString();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(TARVIK_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());
    // The boot takes a few emulated seconds; the window runs at real time, so give it more.
    QThread::msleep((seconds + 3) * 1000);

    QProcess dump;
    dump.start(xwd, {"-root", "-silent", "-display", display, "-out", dir.filePath("capture.xwd")});
    ASSERT_TRUE(dump.waitForFinished(20000));
    QFile capture_file(dir.filePath("capture.xwd"));
    ASSERT_TRUE(capture_file.open(QIODevice::ReadOnly))
        << dump.readAllStandardError().toStdString() << server.readAllStandardError().toStdString();
    const Picture capture = read_xwd(capture_file.readAll());
    program.terminate();
    program.waitForFinished(5000);
    server.terminate();
    server.waitForFinished(5000);
    if (capture.width == 0)
        dir.setAutoRemove(false);
    ASSERT_GT(capture.width, 0) << "capture of " << capture_file.size() << " bytes in "
                                << dir.path().toStdString();

    // Without a window manager the window sits at the top left; the picture starts below the
    // menu bar. Find it and compare it with the runner's screenshot shown at 200 %.
    double best = 0;
    for (int top = 0; top < 120; ++top)
        for (int left = 0; left < 16; ++left)
            best = std::max(best, match(capture, reference, left, top));
    EXPECT_GT(best, 0.97) << "the window does not show the BASIC screen; capture kept in "
                          << dir.path().toStdString();
    if (best <= 0.97)
        dir.setAutoRemove(false);
}

} // namespace
