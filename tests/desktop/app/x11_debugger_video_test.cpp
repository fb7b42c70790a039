// The debugger's video chip view through a real X keyboard: the program under Xvfb with a
// window manager, a BASIC listing defining a character of its own with SETET, F9 opening the
// debugger and Alt+V its video chip tab. The view model is checked from a snapshot of the
// machine (the user set's glyph sheet holds the character), and the window captured (as PNG,
// kept in TARVIK_KEEP_CAPTURES when that names a folder) shows that glyph sheet, its pixels
// drawn twice each way.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "debugger/video_view.h"
#include "ef9345/chargen.h"
#include "support/shared_data.h"
#include "support/test_machine.h"
#include "support/x_capture.h"
#include "support/x_session.h"
#include "system/snapshot.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

using xsession::wait_until;
using xsession::XSession;

// The character defined: its code and its ten lines, as SETET takes them (two hexadecimal
// digits a line, the leftmost pixel the highest bit).
constexpr int kCode = 33;
constexpr const char* kLines = "FF8181BDA5A5BD8181FF";
// Pixels a glyph sheet's pixel is drawn as in the window, each way.
constexpr int kZoom = 2;

class X11DebuggerVideo : public xsession::XServerTest {
protected:
    // The screen as it is now, also kept as `name`.png.
    QImage capture(const QString& name)
    {
        const QString xwd = dir_.filePath(name + ".xwd");
        if (!session_->dump_screen(xwd))
            return QImage();
        QFile f(xwd);
        f.open(QIODevice::ReadOnly);
        QImage image = xcapture::to_image(xcapture::read_xwd(f.readAll()));
        xsession::keep_capture(image, dir_.path(), name + ".png");
        return image;
    }

    QTemporaryDir dir_;
};

// Whether `glyph` (8 x 10, 1 lit) is drawn in `image` somewhere, lit pixels black and the
// others white, each pixel kZoom x kZoom, with a white line above and below it.
bool shows_glyph(const QImage& image, const uint8_t glyph[10][8])
{
    const int w = 8 * kZoom;
    const int h = 10 * kZoom;
    for (int top = 1; top + h < image.height(); ++top)
        for (int left = 0; left + w <= image.width(); ++left) {
            bool same = true;
            for (int y = -1; y <= h && same; ++y)
                for (int x = 0; x < w && same; ++x) {
                    const bool lit = y >= 0 && y < h && glyph[y / kZoom][x / kZoom] != 0;
                    same = (image.pixel(left + x, top + y) & 0xFFFFFF) ==
                           (lit ? 0x000000u : 0xFFFFFFu);
                }
            if (same)
                return true;
        }
    return false;
}

TEST_F(X11DebuggerVideo, F9ShowsTheCharacterAProgramDefinedOnItsGlyphSheet)
{
    const std::string rom = shared_path("roms/vg5k11.bin");
    TARVIK_REQUIRE_SHARED(rom);
    TARVIK_REQUIRE_X_TOOLS();
    ASSERT_TRUE(xsession::prepare_start_folder(dir_.path()));
    const QString listing = dir_.filePath("setet.bas");
    QFile bas(listing);
    ASSERT_TRUE(bas.open(QIODevice::WriteOnly));
    bas.write(QStringLiteral("10 SETET %1,\"%2\"\r\n").arg(kCode).arg(kLines).toLatin1());
    bas.close();

    const QString x_display = xcapture::start_xvfb(server_, "1280x1024x24");
    ASSERT_FALSE(x_display.isEmpty());
    session_ = std::make_unique<XSession>(x_display);
    session_->set_home(dir_.path());
    ASSERT_TRUE(session_->start("/usr/bin/openbox", {}));
    ASSERT_TRUE(session_->wait_for_window_manager());
    ASSERT_TRUE(session_->start(QStringLiteral(TARVIK_PROGRAM), {listing}, dir_.path()));
    const QString window = session_->wait_for_window("TARVIK");
    ASSERT_FALSE(window.isEmpty()) << session_->error();
    session_->run("/usr/bin/xdotool", {"windowactivate", "--sync", window});

    // The listing has run once a snapshot (F11) shows the character in the user set.
    const QString snapshot = dir_.filePath("data/tarvik/tarvik01.mrx");
    uint8_t glyph[10][8] = {};
    for (int line = 0; line < 10; ++line) {
        const int bits = QString::fromLatin1(kLines + 2 * line, 2).toInt(nullptr, 16);
        for (int x = 0; x < 8; ++x)
            glyph[line][x] = (bits >> (7 - x)) & 1;
    }
    VideoView view;
    const auto defined = [&] {
        QFile::remove(snapshot);
        session_->run("/usr/bin/xdotool", {"key", "F11"});
        if (!wait_until([&] { return QFile(snapshot).size() >= 66349; }, 10000) ||
            snapshot_load(vg5000, snapshot.toLocal8Bit().constData()) != SnapshotResult::loaded)
            return false;
        video_view_build(view, vg5000.ef9345, vg5000.charsets, vg5000.machine.line_number);
        const GlyphSheet& sheet = view.user[0];
        const int x0 = kCode % kGlyphSheetColumns * kGlyphCellWidth;
        const int y0 = kCode / kGlyphSheetColumns * kGlyphCellHeight;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 8; ++x)
                if (sheet.pixels[static_cast<size_t>((y0 + y) * sheet.width + x0 + x)] !=
                    glyph[y][x])
                    return false;
        return true;
    };
    ASSERT_TRUE(wait_until(defined, 30000, 500)) << "SETET's character is not in the user set";

    // F9: the debugger; Alt+V: its video chip tab, where the user set's sheet shows it.
    ASSERT_TRUE(session_->run("/usr/bin/xdotool", {"key", "F9"}));
    const QString debugger = session_->wait_for_window("Mise au point"); // French, as a first start
    ASSERT_FALSE(debugger.isEmpty()) << session_->error();
    session_->run("/usr/bin/xdotool", {"windowactivate", "--sync", debugger});
    ASSERT_TRUE(session_->run("/usr/bin/xdotool", {"key", "alt+v"}));
    QImage shown;
    EXPECT_TRUE(wait_until(
        [&] {
            shown = capture("debugger-video");
            return !shown.isNull() && shows_glyph(shown, glyph);
        },
        20000, 500))
        << "the glyph sheet does not show the character";
}

} // namespace
