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

#include "system/settings_file.h"
#include "support/shared_data.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // 0x00RRGGBB, top row first
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

uint32_t be32(const QByteArray& b, int offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + offset;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t be16(const unsigned char* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

// An X window dump of a 24-bit screen (what Xvfb gives), 24 or 32 bits a pixel, true colour
// (channels by mask) or direct colour (each channel through the dump's colour map).
Picture read_xwd(const QByteArray& b)
{
    Picture p;
    const auto* u = reinterpret_cast<const unsigned char*>(b.constData());
    if (b.size() < 100 || be32(b, 4) != 7 || be32(b, 8) != 2)
        return p;
    const uint32_t header = be32(b, 0), width = be32(b, 16), height = be32(b, 20);
    const bool lsb_first = be32(b, 28) == 0;
    const uint32_t bytes = be32(b, 44) / 8, line = be32(b, 48), visual = be32(b, 52);
    const uint32_t masks[3] = {be32(b, 56), be32(b, 60), be32(b, 64)};
    const uint32_t colours = be32(b, 76);
    const size_t data = header + size_t(colours) * 12;
    if ((bytes != 3 && bytes != 4) || line < width * bytes || data + size_t(line) * height > size_t(b.size()))
        return p;
    p.width = int(width);
    p.height = int(height);
    p.pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* q = u + data + size_t(y) * line + size_t(x) * bytes;
            uint32_t v = 0;
            for (uint32_t i = 0; i < bytes; ++i)
                v |= uint32_t(q[i]) << (lsb_first ? 8 * i : 8 * (bytes - 1 - i));
            uint32_t rgb = 0;
            for (int c = 0; c < 3; ++c) {
                uint32_t value = v & masks[c];
                for (uint32_t m = masks[c]; m && !(m & 1); m >>= 1)
                    value >>= 1;
                if (visual == 5 && value < colours)   // direct colour: 16-bit map entries
                    value = be16(u + header + value * 12 + 4 + 2 * c) >> 8;
                rgb = (rgb << 8) | (value & 0xFF);
            }
            p.pixels[size_t(y) * width + x] = rgb;
        }
    return p;
}

// A 32-bit bottom-up BMP as the screenshot writer makes it.
Picture read_bmp(const QByteArray& b)
{
    Picture p;
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        return p;
    const auto* u = reinterpret_cast<const unsigned char*>(b.constData());
    const uint32_t offset = le32(u + 10);
    p.width = int(le32(u + 18));
    p.height = int(le32(u + 22));
    p.pixels.resize(size_t(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.pixels[size_t(y) * p.width + x] =
                le32(u + offset + (size_t(p.height - 1 - y) * p.width + x) * 4) & 0xFFFFFF;
    return p;
}

// Share of the reference's pixels, scaled by 2, found at (left, top) of the capture.
double match(const Picture& capture, const Picture& reference, int left, int top)
{
    int same = 0, total = 0;
    for (int y = 0; y < reference.height * 2; y += 3)
        for (int x = 0; x < reference.width * 2; x += 3) {
            if (left + x >= capture.width || top + y >= capture.height)
                continue;
            ++total;
            same += capture.at(left + x, top + y) == reference.at(x / 2, y / 2);
        }
    return total ? double(same) / total : 0.0;
}

QString free_display()
{
    for (int n = 91; n < 120; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    return QString();
}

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
    // A settings file, so that no About box covers the picture: defaults, zoom 200 %.
    start_dir = dir.path().toStdString() + "/";
    settings_defaults();
    ASSERT_TRUE(settings_save());

    // The headless runner's picture of the same boot.
    const int seconds = 5;
    QProcess cli;
    cli.setWorkingDirectory(dir.path());
    cli.start(QStringLiteral(TARVIK_CLI), {"--rom-dir", dir.filePath("roms"), "--seconds",
                                           QString::number(seconds), "--screenshot", dir.filePath("ref.bmp")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    QFile ref_file(dir.filePath("ref.bmp"));
    ASSERT_TRUE(ref_file.open(QIODevice::ReadOnly));
    const Picture reference = read_bmp(ref_file.readAll());
    ASSERT_EQ(reference.width, 336);

    const QString display = free_display();
    ASSERT_FALSE(display.isEmpty());
    QProcess server;
    server.start(xvfb, {display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted());
    QThread::msleep(1500);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("SDL_AUDIODRIVER", "dummy");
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
    if (capture.width == 0) dir.setAutoRemove(false);
    ASSERT_GT(capture.width, 0) << "capture of " << capture_file.size() << " bytes in " << dir.path().toStdString();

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
