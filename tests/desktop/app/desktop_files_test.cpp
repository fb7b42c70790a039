// The real program under Xvfb with a window manager: F8 pressed through the X keyboard on a
// snapshot that was cut while being written opens the "Snapshot error" box, with the warning
// icon, and leaves the program running. The box's picture is kept as tarvik-f8-box.xwd in the
// test's folder, which is left in place when the test fails, to be looked at.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/shared_data.h"
#include "support/test_machine.h"
#include "support/x_capture.h"
#include "support/x_session.h"
#include "system/settings_file.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

TEST(DesktopFiles, F8OnACutSnapshotShowsTheWarningBox)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    TARVIK_REQUIRE_X_TOOLS();
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::link(QString::fromStdString(shared_path("roms")), dir.filePath("roms")));
    start_dir = dir.path().toStdString() + "/";
    settings_defaults(vg5000); // a settings file: no About box at the start
    text_language = 1;
    ASSERT_TRUE(settings_save(vg5000));
    // The last numbered snapshot, cut short by a kill while it was written.
    ASSERT_TRUE(QDir(dir.path()).mkpath("data/tarvik"));
    QFile cut(dir.filePath("data/tarvik/tarvik01.mrx"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(QByteArray(40000, '\0'));
    cut.close();

    QProcess server;
    const QString x_display = xcapture::start_xvfb(server, "1024x768x24");
    ASSERT_FALSE(x_display.isEmpty()) << server.readAllStandardError().toStdString();
    xsession::XSession x(x_display);
    x.set_home(dir.path());
    const QString window = x.start_managed(QStringLiteral(TARVIK_PROGRAM), dir.path());
    ASSERT_FALSE(window.isEmpty()) << x.error();

    ASSERT_TRUE(x.run("/usr/bin/xdotool", {"key", "F8"})) << x.error();
    const QString title = QString::fromUtf8(message_text(Msg::snapshot_error));
    const QString box = x.wait_for_window(title, 10000);
    ASSERT_FALSE(box.isEmpty()) << "no \"" << title.toStdString() << "\" box after F8";
    // Once the box is painted (mostly light): its icon is the warning sign, the one with
    // yellow in it (the information sign is blue). The box is captured itself: a capture of
    // the whole screen shows it black on this server.
    int light = 0, yellow = 0, area = 0;
    const QString capture = dir.filePath("tarvik-f8-box.xwd");
    const bool painted = xsession::wait_until(
        [&] {
            QFile file(capture);
            if (!x.run("/usr/bin/xwd", {"-id", box, "-silent", "-out", capture}) ||
                !file.open(QIODevice::ReadOnly))
                return false;
            const xcapture::Picture p = xcapture::read_xwd(file.readAll());
            light = yellow = 0;
            area = p.width * p.height;
            for (uint32_t c : p.pixels) {
                const int r = int(c >> 16) & 255, g = int(c >> 8) & 255, b = int(c) & 255;
                light += r > 0xA0 && g > 0xA0 && b > 0xA0;
                yellow += r > 0xB0 && g > 0x80 && b < 0x60;
            }
            return area > 0 && light > area / 2;
        },
        10000, 200);
    EXPECT_TRUE(painted) << "the box was not painted";
    EXPECT_GT(yellow, 50) << "no warning sign in the box";
    if (!box.isEmpty()) {
        // OK closes it; the program is still there.
        ASSERT_TRUE(x.run("/usr/bin/xdotool", {"windowactivate", "--sync", box, "key", "Return"}))
            << x.error();
        EXPECT_TRUE(
            xsession::wait_until([&] { return x.wait_for_window(title, 100).isEmpty(); }, 10000));
        EXPECT_FALSE(x.wait_for_window("TARVIK").isEmpty());
    }
    if (HasFailure()) {
        dir.setAutoRemove(!keep_failed_test_dirs());
        ADD_FAILURE() << "the box's picture is kept in " << dir.path().toStdString();
    }
}

} // namespace
