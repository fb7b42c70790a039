// The real program under Xvfb with a window manager, typed on through the X keyboard as a
// user would, with an American and a French layout: each key pressed for 12 ms, one key every
// 80 ms; a key held while the menu opens; an Alt tap before RUN. The machine's screen, read
// back from a snapshot by the headless runner, shows each line exactly and what RUN printed.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/start_dir.h"
#include "support/shared_data.h"
#include "support/x_capture.h"
#include "support/x_session.h"
#include "system/settings_file.h"

namespace {

using xcapture::free_display;
using xsession::XSession;

// The X key names xdotool presses for the characters of the lines.
QString key_name(QChar c)
{
    switch (c.unicode()) {
    case ' ':
        return QStringLiteral("space");
    case '"':
        return QStringLiteral("quotedbl");
    case ';':
        return QStringLiteral("semicolon");
    case '+':
        return QStringLiteral("plus");
    case '*':
        return QStringLiteral("asterisk");
    case '=':
        return QStringLiteral("equal");
    case '(':
        return QStringLiteral("parenleft");
    case ')':
        return QStringLiteral("parenright");
    case '$':
        return QStringLiteral("dollar");
    case '\r':
        return QStringLiteral("Return");
    default:
        return QString(c);
    }
}

// One xdotool command line: each key down for 12 ms, the next one 80 ms after it.
QStringList typing(const QString& text)
{
    QStringList args;
    for (QChar c : text) {
        const QString k = key_name(c);
        args << "keydown"
             << "--delay"
             << "0" << k << "sleep"
             << "0.012"
             << "keyup"
             << "--delay"
             << "0" << k << "sleep"
             << "0.068";
    }
    return args;
}

TEST(DesktopTyping, LinesTypedOnAmericanAndFrenchLayoutsArriveWholeAndRun)
{
    const std::string rom = shared_path("roms/vg5k11.bin");
    TARVIK_REQUIRE_SHARED(rom);
    const QStringList tools = {"/usr/bin/Xvfb", "/usr/bin/openbox", "/usr/bin/xdotool",
                               "/usr/bin/setxkbmap", "/usr/bin/xwd"};
    for (const QString& tool : tools) {
        if (!QFile::exists(tool)) {
            if (running_in_ci())
                FAIL() << tool.toStdString() << " missing (scripts/install-deps installs it)";
            GTEST_SKIP() << tool.toStdString() << " missing, test skipped";
        }
    }

    QTemporaryDir dir;
    ASSERT_TRUE(QFile::link(QString::fromStdString(shared_path("roms")), dir.filePath("roms")));
    start_dir = dir.path().toStdString() + "/";
    settings_defaults(); // a settings file: no About box at the start
    ASSERT_TRUE(settings_save());

    const QString x_display = free_display();
    ASSERT_FALSE(x_display.isEmpty());
    XSession x(x_display);
    x.set_home(dir.path());
    ASSERT_TRUE(
        x.start("/usr/bin/Xvfb", {x_display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}));
    QThread::msleep(1500);
    ASSERT_TRUE(x.start("/usr/bin/openbox", {}));
    QThread::msleep(500);
    ASSERT_TRUE(x.start(QStringLiteral(TARVIK_PROGRAM), {}, dir.path()));

    QString found;
    ASSERT_TRUE(x.run("/usr/bin/xdotool", {"search", "--sync", "--name", "TARVIK"}, &found))
        << x.error();
    const QString window = found.split('\n').value(0);
    QThread::msleep(6000); // BASIC boots
    x.run("/usr/bin/xdotool", {"windowactivate", "--sync", window});
    QThread::msleep(300);

    struct Typed {
        const char* layout;
        QString line;      // typed, then Return
        std::string shown; // what the screen shows
    };
    const Typed lines[] = {
        {"us", "10 PRINT \"AB$\";(1+2)*3=9", "10 PRINT \"AB$\";(1+2)*3=9"},
        {"fr", "20 print \"cd$\";(4+5)*6=54", "20 PRINT \"CD$\";(4+5)*6=54"},
    };
    for (const Typed& t : lines) {
        ASSERT_TRUE(x.run("/usr/bin/setxkbmap", {"-display", x_display, t.layout})) << x.error();
        ASSERT_TRUE(x.run("/usr/bin/xdotool", typing(t.line + "\r"))) << x.error();
        QThread::msleep(500);
    }
    // A key held while the menu opens (F10) is released at once and does not repeat; once the
    // menu is closed the keyboard is the machine's again.
    ASSERT_TRUE(x.run("/usr/bin/setxkbmap", {"-display", x_display, "us"})) << x.error();
    ASSERT_TRUE(x.run("/usr/bin/xdotool", typing("30 rem "))) << x.error();
    x.run("/usr/bin/xdotool", {"keydown", "5", "sleep", "0.3", "key", "F10", "sleep", "1.5", "key",
                               "Escape", "sleep", "0.3", "keyup", "5", "sleep", "0.3"});
    x.run("/usr/bin/xdotool", typing("x\r"));
    // A plain Alt tap leaves the keyboard with the machine.
    x.run("/usr/bin/xdotool", {"key", "Alt_L"});
    x.run("/usr/bin/xdotool", typing("run\r"));
    QThread::msleep(2500); // keys still queued on a slow host have time to arrive
    x.run("/usr/bin/xwd",
          {"-root", "-silent", "-display", x_display, "-out", dir.filePath("typed.xwd")});

    // F11 saves the machine as tarvik01.mrx in the data folder; the headless runner reads its
    // screen back.
    const QString snapshot = dir.filePath("data/tarvik/tarvik01.mrx");
    x.run("/usr/bin/xdotool", {"key", "F11"});
    for (int i = 0; i < 50 && !QFile::exists(snapshot); ++i)
        QThread::msleep(100);
    QThread::msleep(300);
    QString screen;
    ASSERT_TRUE(x.run(QStringLiteral(TARVIK_CLI),
                      {"--rom-dir", dir.filePath("roms"), "--load-snapshot", snapshot, "--seconds",
                       "0", "--screen-text"},
                      &screen))
        << x.error();
    std::vector<std::string> rows;
    for (const QString& row : screen.split('\n'))
        rows.push_back(row.mid(1).trimmed().toStdString()); // the first column is the margin
    auto shown = [&](const std::string& line) {
        for (const std::string& r : rows)
            if (r == line)
                return true;
        return false;
    };
    bool all = true;
    for (const Typed& t : lines) {
        EXPECT_TRUE(shown(t.shown)) << t.layout;
        all = all && shown(t.shown);
    }
    EXPECT_TRUE(shown("30 REM 5X"));
    EXPECT_TRUE(shown("AB$-1"));
    EXPECT_TRUE(shown("CD$-1"));
    all = all && shown("30 REM 5X") && shown("AB$-1") && shown("CD$-1");
    if (!all) {
        dir.setAutoRemove(false);
        ADD_FAILURE() << "screen:\n"
                      << screen.toStdString() << "capture and snapshot kept in "
                      << dir.path().toStdString();
    }
}

} // namespace
