// The real program under Xvfb with a window manager: a BASIC program counts and prints while
// the debugger (F9) steps it with Exec in "Next step" (Return, the window's default button)
// twenty times a round, then is closed (Escape). The machine's screen, read back by the
// headless runner from snapshots (F11) taken with the debugger open and after it closed,
// shows the program stopped where the steps left it and then counting on. That the steps keep
// the machine on the free run's path exactly is shown through the same commands without a
// window (ExactTime.DebuggerStepsLeaveTheScreenAsAFreeRunDoes): the rows of video memory are
// not compared one by one here, since a snapshot taken while the ROM copies its screen into
// the chip finds some rows already scrolled and some not, in a free run too.
#include <QFile>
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

using xsession::wait_until;
using xsession::XSession;

// The numbers the screen's rows show, in their order (rows holding anything else left out).
std::vector<long> numbers_shown(XSession& x, const QTemporaryDir& dir, const QString& snapshot)
{
    std::vector<long> numbers;
    for (const std::string& row :
         x.snapshot_rows(QStringLiteral(TARVIK_CLI), dir.filePath("roms"), snapshot)) {
        bool ok = false;
        const long n = QString::fromStdString(row).toLong(&ok);
        if (ok)
            numbers.push_back(n);
    }
    return numbers;
}

std::string listed(const std::vector<long>& numbers)
{
    std::string s;
    for (long n : numbers)
        s += std::to_string(n) + " ";
    return s;
}

TEST(X11DebuggerStep, ExecStepsAndTheProgramCountsOnAfterTheWindowCloses)
{
    TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
    TARVIK_REQUIRE_X_TOOLS();
    QTemporaryDir dir;
    ASSERT_TRUE(xsession::prepare_start_folder(dir.path()));
    QFile listing(dir.filePath("count.bas"));
    ASSERT_TRUE(listing.open(QIODevice::WriteOnly));
    listing.write("10 A=A+1:PRINT A:LPRINT A\n20 GOTO 10\n");
    listing.close();

    QProcess server;
    const QString x_display = xcapture::start_xvfb(server, "1024x768x24");
    ASSERT_FALSE(x_display.isEmpty());
    XSession x(x_display);
    x.set_home(dir.path());
    const QString window =
        x.start_managed(QStringLiteral(TARVIK_PROGRAM), dir.path(), {dir.filePath("count.bas")});
    ASSERT_FALSE(window.isEmpty()) << x.error();

    // F11 writes tarvik01.mrx, tarvik02.mrx... in the data folder: the numbers of the next one.
    int saved = 0;
    auto snapshot_numbers = [&](std::vector<long>& numbers) {
        const QString snapshot =
            dir.filePath(QString("data/tarvik/tarvik%1.mrx").arg(++saved, 2, 10, QChar('0')));
        // Keys reach the focused window only: the main window is activated first.
        if (!x.run("/usr/bin/xdotool", {"windowactivate", "--sync", window}) ||
            !x.run("/usr/bin/xdotool", {"key", "--window", window, "F11"}) ||
            !wait_until([&] { return QFile(snapshot).size() > 0; }, 5000))
            return false;
        // The file is complete once the runner reads it.
        return wait_until(
            [&] {
                numbers = numbers_shown(x, dir, snapshot);
                return numbers.size() >= 10;
            },
            5000);
    };
    std::vector<long> numbers;
    ASSERT_TRUE(wait_until([&] { return snapshot_numbers(numbers); }, 30000))
        << "the program never counted on the screen";

    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_TRUE(x.run("/usr/bin/xdotool", {"key", "--window", window, "F9"}));
        const QString debugger = x.wait_for_window("Mise au point|Debugger", 10000);
        ASSERT_FALSE(debugger.isEmpty()) << "no debugger window";
        x.run("/usr/bin/xdotool", {"windowactivate", "--sync", debugger});
        QStringList keys = {"key", "--window", debugger, "--delay", "20"};
        for (int click = 0; click < 20; ++click)
            keys << "Return";
        ASSERT_TRUE(x.run("/usr/bin/xdotool", keys)) << x.error();
        // Paused in the debugger: the screen as the steps left it, the same in a second
        // snapshot.
        ASSERT_TRUE(snapshot_numbers(numbers));
        std::vector<long> again;
        ASSERT_TRUE(snapshot_numbers(again));
        EXPECT_EQ(numbers, again) << "the machine ran on in the debugger";
        const long stepped_at = *std::max_element(numbers.begin(), numbers.end());

        // Escape closes the window before the key is released (xdotool then reports the window
        // gone); a key sent before the window has the focus again is lost, so it is sent until
        // the window goes.
        ASSERT_TRUE(wait_until(
            [&] {
                x.run("/usr/bin/xdotool", {"windowactivate", "--sync", debugger});
                x.run("/usr/bin/xdotool", {"key", "--window", debugger, "Escape"});
                return x.wait_for_window("Mise au point|Debugger", 1).isEmpty();
            },
            10000, 200))
            << "the debugger window stayed";
        // Running on: counting on past the place of the steps.
        EXPECT_TRUE(wait_until(
            [&] { return snapshot_numbers(numbers) && numbers.front() > stepped_at; }, 20000))
            << "after " << stepped_at << ": " << listed(numbers);
    }
}

} // namespace
