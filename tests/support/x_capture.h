// What the tests of the real program under Xvfb share: reading an X window dump and the
// screenshot writer's BMP into pixels, comparing a picture with a part of the screen, a free
// display number, and an X server on a display of its own.
//
//   Picture capture = read_xwd(file.readAll());
//   double share = match(capture, read_bmp(ref), left, top);   // 1.0: the same at 200 %
//   QImage image = to_image(capture);                           // to save as PNG
//   QString display = free_display();                         // ":91", or empty
//   QString own = start_xvfb(server, "1024x768x24");          // ":1" once it is ready
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <vector>

namespace xcapture {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, top row first
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline uint32_t be32(const QByteArray& b, int offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + offset;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

inline uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint16_t be16(const unsigned char* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

// An X window dump of a 24-bit screen (what Xvfb gives), 24 or 32 bits a pixel, true colour
// (channels by mask) or direct colour (each channel through the dump's colour map).
inline Picture read_xwd(const QByteArray& b)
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
    if ((bytes != 3 && bytes != 4) || line < width * bytes ||
        data + size_t(line) * height > size_t(b.size()))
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
                if (visual == 5 && value < colours) // direct colour: 16-bit map entries
                    value = be16(u + header + value * 12 + 4 + 2 * c) >> 8;
                rgb = (rgb << 8) | (value & 0xFF);
            }
            p.pixels[size_t(y) * width + x] = rgb;
        }
    return p;
}

// A 32-bit bottom-up BMP as the screenshot writer makes it.
inline Picture read_bmp(const QByteArray& b)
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

// The picture as an opaque image.
inline QImage to_image(const Picture& p)
{
    QImage image(p.width, p.height, QImage::Format_RGB32);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            image.setPixel(x, y, 0xFF000000u | p.at(x, y));
    return image;
}

// Share of the reference's pixels, scaled by 2, found at (left, top) of the capture.
inline double match(const Picture& capture, const Picture& reference, int left, int top)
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

// A display number no running X server holds: its lock file is missing or names a process that
// has ended (an X server killed before it could clean up leaves both files; a new server takes
// them over).
inline QString free_display()
{
    for (int n = 91; n < 400; ++n) {
        QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(n));
        if (lock.open(QIODevice::ReadOnly)) {
            const qint64 pid = lock.readAll().trimmed().toLongLong();
            if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
                continue; // a live server
        } else if (QFile::exists(lock.fileName())) {
            continue; // unreadable: someone else's
        }
        return QStringLiteral(":%1").arg(n);
    }
    return QString();
}

// Starts Xvfb on a display it chooses itself (-displayfd: no race with other servers starting
// at the same time) with one screen of `geometry` ("1024x768x24"); returns ":N" once the
// server is ready, empty when it did not start.
inline QString start_xvfb(QProcess& server, const QString& geometry)
{
    server.start(QStringLiteral("/usr/bin/Xvfb"),
                 {"-displayfd", "1", "-screen", "0", geometry, "-nolisten", "tcp"});
    if (!server.waitForStarted(10000))
        return QString();
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(10000))
        number += server.readAllStandardOutput();
    number = number.trimmed();
    return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
}

} // namespace xcapture
