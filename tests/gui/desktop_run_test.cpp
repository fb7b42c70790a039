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

#include "shell/settings.h"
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

// An X window dump of 32 bits per pixel (what Xvfb at depth 24 gives).
Picture read_xwd(const QByteArray& b)
{
    Picture p;
    if (b.size() < 100 || be32(b, 4) != 7 || be32(b, 44) != 32)
        return p;
    const uint32_t header = be32(b, 0), width = be32(b, 16), height = be32(b, 20);
    const uint32_t line = be32(b, 48), colours = be32(b, 76), lsb_first = be32(b, 28) == 0;
    const size_t data = header + size_t(colours) * 12;
    if (data + size_t(line) * height > size_t(b.size()))
        return p;
    p.width = int(width);
    p.height = int(height);
    p.pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto* q = reinterpret_cast<const unsigned char*>(b.constData()) + data + y * line + x * 4;
            uint32_t v = lsb_first ? le32(q) : be32(b, int(data + y * line + x * 4));
            p.pixels[size_t(y) * width + x] = v & 0xFFFFFF;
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
    dump.start(xwd, {"-root", "-silent", "-display", display});
    ASSERT_TRUE(dump.waitForFinished(20000));
    const Picture capture = read_xwd(dump.readAllStandardOutput());
    program.terminate();
    program.waitForFinished(5000);
    server.terminate();
    server.waitForFinished(5000);
    ASSERT_GT(capture.width, 0);

    // Without a window manager the window sits at the top left; the picture starts below the
    // menu bar. Find it and compare it with the runner's screenshot shown at 200 %.
    double best = 0;
    for (int top = 0; top < 120; ++top)
        for (int left = 0; left < 16; ++left)
            best = std::max(best, match(capture, reference, left, top));
    EXPECT_GT(best, 0.97) << "the window does not show the BASIC screen";
}

} // namespace
