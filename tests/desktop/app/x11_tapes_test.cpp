// The real program under Xvfb with a window manager, driven through the X keyboard: a
// machine-code tape opened by name (a K7, and a WAV whose RIFF size is 8 bytes too large) is
// loaded and its code runs, which a snapshot (F11) read back by the headless runner shows; F12
// then writes a PNG under the first free number past 99, the picture the window shows. And
// `tarvik --script`: the script's picture is the one tarvik-cli's run of it gives; when it is
// not, a picture of the differing pixels is written beside both.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/byte_order.h"
#include "media/sound_file.h"
#include "media/start_dir.h"
#include "media/tape_convert.h"
#include "support/k7_recording.h"
#include "support/shared_data.h"
#include "support/test_machine.h"
#include "support/x_capture.h"
#include "support/x_session.h"
#include "system/settings_file.h"
#include "system/vg5000.h"

namespace {

using xsession::wait_until;
using xsession::XSession;

// A folder of the program's own (ROMs linked in, a settings file so that no About box opens),
// an X server, a window manager and the program started with `args`.
class TapesSession {
public:
    explicit TapesSession(QProcess& server) : x(xcapture::start_xvfb(server, "1024x768x24")) {}

    bool start(const QTemporaryDir& dir, const QStringList& args)
    {
        x.set_home(dir.path());
        if (!x.start("/usr/bin/openbox", {}) || !x.wait_for_window_manager())
            return false;
        if (!x.start(QStringLiteral(TARVIK_PROGRAM), args, dir.path()))
            return false;
        window = x.wait_for_window("TARVIK", 20000);
        return !window.isEmpty() && x.run("/usr/bin/xdotool", {"windowactivate", "--sync", window});
    }
    bool key(const QString& name) { return x.run("/usr/bin/xdotool", {"key", name}); }

    XSession x;
    QString window;
};

// The screen of a snapshot as the headless runner reads it back: its 25 rows, margin taken off.
std::vector<std::string> snapshot_rows(XSession& x, const QTemporaryDir& dir,
                                       const QString& snapshot)
{
    return x.snapshot_rows(QStringLiteral(TARVIK_CLI), dir.filePath("roms"), snapshot);
}

bool has_row(const std::vector<std::string>& rows, const std::string& text)
{
    for (const std::string& r : rows)
        if (r == text)
            return true;
    return false;
}

// Snapshots (F11) until one shows a row "RAN", for at most `deadline_ms`: the path of that one,
// or empty. Each F11 takes the next number.
QString snapshot_showing_ran(TapesSession& s, const QTemporaryDir& dir, int deadline_ms,
                             std::vector<std::string>& rows)
{
    QString found;
    int n = 0;
    wait_until(
        [&] {
            const QString snapshot = dir.filePath(
                QStringLiteral("data/tarvik/tarvik%1.mrx").arg(++n, 2, 10, QChar('0')));
            if (!s.key("F11") || !wait_until([&] { return QFile::exists(snapshot); }, 5000))
                return false;
            wait_until([&] { return QFile(snapshot).size() > 0; }, 2000);
            rows = snapshot_rows(s.x, dir, snapshot);
            if (has_row(rows, "RAN"))
                found = snapshot;
            return !found.isEmpty();
        },
        deadline_ms, 500);
    return found;
}

// A folder for one run of the program.
void prepare(QTemporaryDir& dir)
{
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::link(QString::fromStdString(shared_path("roms")), dir.filePath("roms")));
    start_dir = dir.path().toStdString() + "/";
    settings_defaults(vg5000);
    ASSERT_TRUE(settings_save(vg5000));
}

void write_bytes(const QString& path, const std::vector<uint8_t>& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())),
              qint64(bytes.size()));
}

// `tarvik mc.k7` and `tarvik mc.wav`: the program types the lines that load the machine code
// and call it, and the code prints "RAN".
TEST(DesktopTapes, MachineCodeTapeOpenedByNameRunsItsCode)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    TARVIK_REQUIRE_X_TOOLS();
    const std::vector<uint8_t> k7 = k7_test::k7_recording('M', "MC", 0x6000, k7_test::kPrintsRan);
    // The sound of it, with the RIFF size 8 bytes larger than the file, as some tools write it.
    std::vector<uint8_t> wav = sound_file_bytes(k7_to_signal(k7, kBaud1200));
    put_le32(wav.data() + 4, get_le32(wav.data() + 4) + 8);
    const struct {
        const char* name;
        const std::vector<uint8_t>& bytes;
    } tapes[] = {{"mc.k7", k7}, {"mc.wav", wav}};
    for (const auto& t : tapes) {
        SCOPED_TRACE(t.name);
        QTemporaryDir dir;
        prepare(dir);
        write_bytes(dir.filePath(t.name), t.bytes);
        QProcess server;
        TapesSession s(server);
        ASSERT_TRUE(s.start(dir, {dir.filePath(t.name)})) << s.x.error();
        std::vector<std::string> rows;
        const QString snapshot = snapshot_showing_ran(s, dir, 40000, rows);
        std::string screen;
        for (const std::string& r : rows)
            screen += r + "\n";
        EXPECT_FALSE(snapshot.isEmpty()) << "screen:\n" << screen;
        EXPECT_TRUE(has_row(rows, "CALL 24576")) << screen;
        EXPECT_FALSE(has_row(rows, "CLOADM")) << screen;
        if (snapshot.isEmpty()) {
            s.x.dump_screen(dir.filePath("failed.xwd"));
            dir.setAutoRemove(!keep_failed_test_dirs());
            ADD_FAILURE() << "capture kept in " << dir.path().toStdString();
        }
    }
}

// F12 with tarvik01.png to tarvik99.png taken: tarvik100.png, a PNG of the emulated screen at
// its own resolution, the same picture as the headless runner's of a snapshot taken just before.
TEST(DesktopTapes, F12WritesAPngPastNumber99)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    TARVIK_REQUIRE_X_TOOLS();
    QTemporaryDir dir;
    prepare(dir);
    const QString pictures = dir.filePath("Pictures");
    ASSERT_TRUE(QDir().mkpath(pictures));
    for (int n = 1; n <= 99; ++n)
        write_bytes(pictures + QStringLiteral("/tarvik%1.png").arg(n, 2, 10, QChar('0')), {});
    const std::vector<uint8_t> k7 = k7_test::k7_recording('M', "MC", 0x6000, k7_test::kPrintsRan);
    write_bytes(dir.filePath("mc.k7"), k7);
    QProcess server;
    TapesSession s(server);
    ASSERT_TRUE(s.start(dir, {dir.filePath("mc.k7")})) << s.x.error();
    std::vector<std::string> rows;
    const QString snapshot = snapshot_showing_ran(s, dir, 40000, rows);
    ASSERT_FALSE(snapshot.isEmpty());

    const QString shot = pictures + "/tarvik100.png";
    ASSERT_TRUE(s.key("F12"));
    ASSERT_TRUE(wait_until([&] { return QFile(shot).size() > 0; }, 10000));
    EXPECT_FALSE(QFile::exists(pictures + "/tarvik100.bmp"));
    QFile file(shot);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(8).startsWith("\x89PNG\r\n\x1a\n"));
    const QImage image(shot, "PNG");
    ASSERT_EQ(image.size(), QSize(336, 270));
    EXPECT_LT(file.size(), 20000); // not the 363 KB bitmap

    // The headless runner's picture of the snapshot after a tenth of a second (the picture
    // is drawn): the same screen, up to the cursor's blink.
    const QString ref = dir.filePath("ref.png");
    ASSERT_TRUE(
        s.x.run(QStringLiteral(TARVIK_CLI), {"--rom-dir", dir.filePath("roms"), "--load-snapshot",
                                             snapshot, "--seconds", "0.1", "--screenshot", ref}))
        << s.x.error();
    const QImage reference(ref, "PNG");
    ASSERT_EQ(reference.size(), image.size());
    int same = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            same += image.pixel(x, y) == reference.pixel(x, y);
    const double share = double(same) / (image.width() * image.height());
    EXPECT_GT(share, 0.99) << "screenshot kept in " << dir.path().toStdString();
    if (share <= 0.99 || ::testing::Test::HasFailure())
        dir.setAutoRemove(!keep_failed_test_dirs());
}

// The whole file at `path`; empty when it cannot be read.
QByteArray file_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Expects the pictures at `first` and `second` to be the same file. When they are not, the
// folder gets diff.png (`first` dimmed, the pixels that differ in magenta) and is kept, with
// both pictures, when TARVIK_KEEP_TEST_DIRS is set.
void expect_same_picture(QTemporaryDir& dir, const QString& first, const QString& second)
{
    const QByteArray bytes = file_bytes(first);
    EXPECT_FALSE(bytes.isEmpty()) << first.toStdString() << " is empty or missing";
    if (!bytes.isEmpty() && bytes == file_bytes(second))
        return;
    const QImage one(first, "PNG");
    const QImage two(second, "PNG");
    if (!one.isNull() && one.size() == two.size()) {
        QImage diff = one.convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x) {
                const QRgb p = one.pixel(x, y);
                const bool differs = p != two.pixel(x, y);
                differing += differs;
                diff.setPixel(x, y,
                              differs ? qRgb(255, 0, 255)
                                      : qRgb(qRed(p) / 3, qGreen(p) / 3, qBlue(p) / 3));
            }
        diff.save(dir.filePath("diff.png"), "PNG");
        ADD_FAILURE() << differing << " pixels differ between " << first.toStdString() << " and "
                      << second.toStdString() << " (diff.png shows them)";
    } else {
        ADD_FAILURE() << first.toStdString() << " and " << second.toStdString()
                      << " are not pictures of the same size";
    }
    dir.setAutoRemove(!keep_failed_test_dirs());
    ADD_FAILURE() << (keep_failed_test_dirs()
                          ? "pictures kept in " + dir.path().toStdString()
                          : std::string("set TARVIK_KEEP_TEST_DIRS=1 to keep the pictures"));
}

// `tarvik --script FILE.lua DIR` runs the script once the window shows, on a machine just
// reset: the picture and digest it writes are those of tarvik-cli's run of the same script, and
// the window then shows the machine where the script left it.
TEST(DesktopTapes, ScriptRunsOnTheWindowsMachineAsInTheRunner)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    TARVIK_REQUIRE_X_TOOLS();
    QTemporaryDir dir;
    prepare(dir);
    const QString script = dir.filePath("answer.lua");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("local out = arg[1]\n"
                "vg.wait_text('Ok')\n"
                "vg.type('PRINT 6*7\\r')\n"
                "vg.wait_text('^%s*42')\n"
                "vg.frames(5)\n"
                "vg.picture(out .. '/shot.png')\n"
                "local f = assert(io.open(out .. '/digest.tmp', 'w'))\n"
                "f:write(vg.digest()) f:close()\n"
                "os.rename(out .. '/digest.tmp', out .. '/digest.txt')\n");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("desktop"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("runner"));
    QProcess server;
    TapesSession s(server);
    ASSERT_TRUE(s.start(dir, {"--script", script, dir.filePath("desktop")})) << s.x.error();
    const QString digest = dir.filePath("desktop/digest.txt");
    const bool done = wait_until([&] { return QFile::exists(digest); }, 30000);
    s.x.dump_screen(dir.filePath("window.xwd"));
    ASSERT_TRUE(done) << "no digest written";
    ASSERT_TRUE(s.x.run(QStringLiteral(TARVIK_CLI), {"--rom-dir", dir.filePath("roms"), "--script",
                                                     script, dir.filePath("runner")}))
        << s.x.error();
    EXPECT_EQ(file_bytes(digest).size(), 64);
    EXPECT_EQ(file_bytes(digest), file_bytes(dir.filePath("runner/digest.txt")));
    expect_same_picture(dir, dir.filePath("desktop/shot.png"), dir.filePath("runner/shot.png"));
}

// `tarvik --script examples/mabool.lua mabool.k7`: the game loaded, its first stage reached
// with the fire button and the player moved with the joystick, in the window as in the runner:
// the same picture at the end.
TEST(DesktopTapes, MaboolScriptReachesTheSameStageAsInTheRunner)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    const QString k7 = QString::fromStdString(shared_path("tapes/mabool.k7"));
    TARVIK_REQUIRE_SHARED(k7.toStdString());
    TARVIK_REQUIRE_X_TOOLS();
    QTemporaryDir dir;
    prepare(dir);
    const QString script = QStringLiteral(TARVIK_SOURCE_DIR "/examples/mabool.lua");
    QProcess server;
    TapesSession s(server);
    ASSERT_TRUE(s.start(dir, {"--script", script, k7})) << s.x.error();
    const QString picture = dir.filePath("mabool-stage1.png");
    const bool done = wait_until([&] { return QFile::exists(picture); }, 30000);
    s.x.dump_screen(dir.filePath("window.xwd"));
    ASSERT_TRUE(done) << "the script wrote no picture";
    ASSERT_TRUE(QDir(dir.path()).mkdir("runner"));
    ASSERT_TRUE(s.x.run("/bin/sh", {"-c", "cd '" + dir.filePath("runner") + "' && exec '" +
                                              TARVIK_CLI + "' --rom-dir '" + dir.filePath("roms") +
                                              "' --script '" + script + "' '" + k7 + "'"}))
        << s.x.error();
    expect_same_picture(dir, picture, dir.filePath("runner/mabool-stage1.png"));
}

} // namespace
