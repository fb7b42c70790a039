// The real program under Xvfb with a window manager, typed on through the X keyboard as a
// user would, with an American and a French layout: each key pressed for 12 ms, one key every
// 80 ms; a key held while the menu opens; an Alt tap before RUN. The machine's screen, read
// back from a snapshot by the headless runner, shows each line exactly and what RUN printed.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/shared_data.h"
#include "support/test_machine.h"
#include "support/x_capture.h"
#include "support/x_session.h"

namespace {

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

// The rows of the machine's screen, read back by the headless runner from the snapshot F11
// saves (tarvik01.mrx in the data folder, removed after reading so that the next one takes
// the same name); empty when no snapshot came within the deadline.
std::vector<std::string> screen_rows(XSession& x, const QString& dir, QString* text = nullptr)
{
    const QString snapshot = dir + "/data/tarvik/tarvik01.mrx";
    std::vector<std::string> rows;
    if (!x.run("/usr/bin/xdotool", {"key", "F11"}) ||
        !xsession::wait_until([&] { return QFile::exists(snapshot); }, 10000))
        return rows;
    QString screen;
    const bool read = x.run(QStringLiteral(TARVIK_CLI),
                            {"--rom-dir", dir + "/roms", "--load-snapshot", snapshot, "--seconds",
                             "0", "--screen-text"},
                            &screen);
    QFile::remove(snapshot);
    if (!read)
        return rows;
    for (const QString& row : screen.split('\n'))
        rows.push_back(row.mid(1).trimmed().toStdString()); // the first column is the margin
    if (text != nullptr)
        *text = screen;
    return rows;
}

bool has_row(const std::vector<std::string>& rows, const std::string& line)
{
    return std::find(rows.begin(), rows.end(), line) != rows.end();
}

// Until the screen shows every one of `lines`, at most `deadline_ms`; the last screen read in
// `text`.
bool wait_for_rows(XSession& x, const QString& dir, const std::vector<std::string>& lines,
                   int deadline_ms, QString* text = nullptr)
{
    return xsession::wait_until(
        [&] {
            const std::vector<std::string> rows = screen_rows(x, dir, text);
            return std::all_of(lines.begin(), lines.end(),
                               [&](const std::string& l) { return has_row(rows, l); });
        },
        deadline_ms, 100);
}

TEST(DesktopTyping, LinesTypedOnAmericanAndFrenchLayoutsArriveWholeAndRun)
{
    const std::string rom = shared_path("roms/vg5k11.bin");
    TARVIK_REQUIRE_SHARED(rom);
    TARVIK_REQUIRE_X_TOOLS();

    QTemporaryDir dir;
    ASSERT_TRUE(xsession::prepare_start_folder(dir.path()));

    QProcess server;
    const QString x_display = xcapture::start_xvfb(server, "1024x768x24");
    ASSERT_FALSE(x_display.isEmpty()) << server.readAllStandardError().toStdString();
    XSession x(x_display);
    x.set_home(dir.path());
    const QString window = x.start_managed(QStringLiteral(TARVIK_PROGRAM), dir.path());
    ASSERT_FALSE(window.isEmpty()) << x.error();
    // BASIC has booted when it shows its prompt.
    QString screen;
    ASSERT_TRUE(wait_for_rows(x, dir.path(), {"Ok!"}, 30000, &screen)) << screen.toStdString();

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
        // The line is on the screen before the layout changes again.
        EXPECT_TRUE(wait_for_rows(x, dir.path(), {t.shown}, 20000, &screen))
            << t.layout << ":\n"
            << screen.toStdString();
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

    // What RUN printed, once the keys still queued on a slow host have arrived.
    const bool ran = wait_for_rows(x, dir.path(), {"AB$-1", "CD$-1"}, 20000, &screen);
    const std::vector<std::string> rows = screen_rows(x, dir.path(), &screen);
    for (const Typed& t : lines)
        EXPECT_TRUE(has_row(rows, t.shown)) << t.layout;
    EXPECT_TRUE(has_row(rows, "30 REM 5X"));
    EXPECT_TRUE(ran && has_row(rows, "AB$-1") && has_row(rows, "CD$-1"));
    if (HasFailure())
        ADD_FAILURE() << "screen:\n" << screen.toStdString();
}

} // namespace
