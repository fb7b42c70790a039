// The real program under Xvfb with the real ROM: it boots BASIC, and a capture of its window
// shows the same picture as the headless runner's screenshot of the same boot.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/shared_data.h"
#include "support/test_machine.h"
#include "support/x_capture.h"
#include "support/x_session.h"
#include "system/settings_file.h"
#include "system/vg5000.h"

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
    settings_defaults(vg5000);
    ASSERT_TRUE(settings_save(vg5000));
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
    xsession::XSession x(display);
    x.set_home(dir.path());
    ASSERT_TRUE(x.start(QStringLiteral(TARVIK_PROGRAM), {}, dir.path()));

    // Without a window manager the window sits at the top left; the picture starts below the
    // menu bar. Find it and compare it with the runner's screenshot shown at 200 %, until it
    // shows the booted BASIC (the window runs at real time, the boot takes a few seconds).
    // The same picture but for the cursor's blink (a cell is about 0.1 % of the points); the
    // screen before the prompt is printed is about 1 % away.
    constexpr double kSame = 0.995;
    const QString capture_path = dir.filePath("capture.xwd");
    double best = 0;
    xsession::wait_until(
        [&] {
            QFile capture_file(capture_path);
            if (!x.dump_screen(capture_path) || !capture_file.open(QIODevice::ReadOnly))
                return false;
            const Picture capture = read_xwd(capture_file.readAll());
            best = 0;
            for (int top = 0; top < 120 && capture.width > 0; ++top)
                for (int left = 0; left < 16; ++left)
                    best = std::max(best, match(capture, reference, left, top));
            return best > kSame;
        },
        30000, 200);
    EXPECT_GT(best, kSame) << "the window does not show the BASIC screen: " << x.error();
}

} // namespace
