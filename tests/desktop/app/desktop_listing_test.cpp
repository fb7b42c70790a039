// The real program under Xvfb with a window manager, started with a BASIC listing as its file:
// the listing goes in without typing and runs. The machine's screen, read back by the headless
// runner from a snapshot taken with F11, shows what the program printed; the X screen is kept
// as a PNG when it does not.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

#include <gtest/gtest.h>

#include "support/shared_data.h"
#include "support/test_machine.h"
#include "support/x_capture.h"
#include "support/x_session.h"

namespace {

using xsession::wait_until;
using xsession::XSession;

TEST(DesktopListing, AListingGivenOnTheCommandLineRunsAtOnce)
{
    const std::string rom = shared_path("roms/vg5k11.bin");
    TARVIK_REQUIRE_SHARED(rom);
    TARVIK_REQUIRE_X_TOOLS();
    QTemporaryDir dir;
    ASSERT_TRUE(xsession::prepare_start_folder(dir.path()));
    QFile listing(dir.filePath("prog.bas"));
    ASSERT_TRUE(listing.open(QIODevice::WriteOnly));
    listing.write("20 PRINT \"LISTING RAN\";6*7\n30 GOTO 30\n10 PRINT \"é\"\n");
    listing.close();

    // The server chooses its own display: no race with other servers starting meanwhile.
    QProcess server;
    const QString x_display = xcapture::start_xvfb(server, "1024x768x24");
    ASSERT_FALSE(x_display.isEmpty());
    XSession x(x_display);
    x.set_home(dir.path());
    const QString window =
        x.start_managed(QStringLiteral(TARVIK_PROGRAM), dir.path(), {dir.filePath("prog.bas")});
    ASSERT_FALSE(window.isEmpty()) << x.error();

    // F11 saves the machine as tarvik01.mrx, tarvik02.mrx... in the data folder; each is read
    // back until the program's output is on its screen.
    QString screen;
    int saved = 0;
    const bool ran = wait_until(
        [&] {
            const QString snapshot =
                dir.filePath(QString("data/tarvik/tarvik%1.mrx").arg(++saved, 2, 10, QChar('0')));
            x.run("/usr/bin/xdotool", {"key", "--window", window, "F11"});
            if (!wait_until([&] { return QFile(snapshot).size() > 0; }, 5000))
                return false;
            return wait_until(
                [&] {
                    return x.run(QStringLiteral(TARVIK_CLI),
                                 {"--rom-dir", dir.filePath("roms"), "--load-snapshot", snapshot,
                                  "--seconds", "0", "--screen-text"},
                                 &screen) &&
                           screen.contains("LISTING RAN 42") && screen.contains(" é");
                },
                1000, 200);
        },
        30000, 200);
    x.dump_screen(dir.filePath("listing.xwd"));
    if (!ran) {
        QFile dump(dir.filePath("listing.xwd"));
        if (dump.open(QIODevice::ReadOnly)) {
            const xcapture::Picture p = xcapture::read_xwd(dump.readAll());
            QImage picture(p.width, p.height, QImage::Format_RGB32);
            for (int y = 0; y < p.height; ++y)
                for (int x_at = 0; x_at < p.width; ++x_at)
                    picture.setPixel(x_at, y, p.at(x_at, y));
            picture.save(dir.filePath("listing.png"));
        }
        dir.setAutoRemove(!keep_failed_test_dirs());
        FAIL() << "screen:\n"
               << screen.toStdString() << "X screen kept in " << dir.path().toStdString();
    }
}

} // namespace
