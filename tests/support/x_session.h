// A session of the real program under an X server of the tests' own: the server, a window
// manager, the programs started beside the test and stopped with it, commands run to their end,
// and waits with a deadline for what a test checks (a window, a file, a condition).
//
//   XSession x(xcapture::start_xvfb(server, "1024x768x24"));  // or a display of free_display()
//   x.start("/usr/bin/openbox", {});  QString w = x.wait_for_window("TARVIK", 20000);
//   QString w = x.start_managed(TARVIK_PROGRAM, dir);  // openbox, then the program's window
//   TARVIK_REQUIRE_X_TOOLS();                          // at the start of a test
//   ASSERT_TRUE(xsession::wait_until([&] { return QFile::exists(f); }, 10000));
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/start_dir.h"
#include "support/shared_data.h"
#include "support/test_machine.h"
#include "system/settings_file.h"
#include "system/vg5000.h"

// Skips the test here, fails it in CI, when one of the X tools a session drives is missing.
#define TARVIK_REQUIRE_X_TOOLS()                                                                   \
    do {                                                                                           \
        for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/openbox", "/usr/bin/xdotool",          \
                                 "/usr/bin/xwd", "/usr/bin/xprop", "/usr/bin/setxkbmap"}) {        \
            if (!QFile::exists(tool)) {                                                            \
                if (running_in_ci())                                                               \
                    FAIL() << tool << " missing (scripts/install-deps installs it)";               \
                GTEST_SKIP() << tool << " missing, test skipped";                                  \
            }                                                                                      \
        }                                                                                          \
    } while (false)

namespace xsession {

// Makes `dir` the program's start folder for a test: the shared ROMs linked in as roms/ and a
// settings file of the defaults (no About box at the start). False when either fails.
inline bool prepare_start_folder(const QString& dir)
{
    if (!QFile::link(QString::fromStdString(shared_path("roms")), dir + "/roms"))
        return false;
    start_dir = dir.toStdString() + "/";
    settings_defaults(vg5000);
    return settings_save(vg5000);
}

// Calls `done` every `step_ms` until it returns true (true) or `deadline_ms` have passed (false).
inline bool wait_until(const std::function<bool()>& done, int deadline_ms, int step_ms = 50)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (done())
            return true;
        if (clock.elapsed() >= deadline_ms)
            return false;
        QThread::msleep(static_cast<unsigned long>(step_ms));
    }
}

class XSession {
public:
    explicit XSession(const QString& x_display)
    {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("DISPLAY", x_display);
        env_.insert("QT_QPA_PLATFORM", "xcb");
        env_.insert("SDL_AUDIODRIVER", "dummy");
    }
    ~XSession()
    {
        for (auto it = running_.rbegin(); it != running_.rend(); ++it) {
            (*it)->kill();
            (*it)->waitForFinished(5000);
            delete *it;
        }
    }
    // The program's own folders (settings, snapshots) under `dir` instead of the user's.
    void set_home(const QString& dir)
    {
        env_.insert("HOME", dir);
        env_.insert("XDG_CONFIG_HOME", dir + "/config");
        env_.insert("XDG_DATA_HOME", dir + "/data");
    }
    // Starts a program that runs beside the test (the server, the window manager, tarvik).
    bool start(const QString& program, const QStringList& args, const QString& dir = QString())
    {
        auto* p = new QProcess;
        p->setProcessEnvironment(env_);
        if (!dir.isEmpty())
            p->setWorkingDirectory(dir);
        p->start(program, args);
        running_.push_back(p);
        return p->waitForStarted(10000);
    }
    // Runs a command to its end: true when it succeeded; its standard output in `out`, what
    // went wrong in error().
    bool run(const QString& program, const QStringList& args, QString* out = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(program, args);
        const bool ok = p.waitForFinished(60000) && p.exitCode() == 0;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        if (!ok)
            error_ =
                (program + " " + args.join(' ') + ": " + p.readAllStandardError()).toStdString();
        return ok;
    }
    const std::string& error() const { return error_; }

    // The id of the first window whose name matches `name`, once one is mapped; empty when none
    // is there within `deadline_ms`.
    QString wait_for_window(const QString& name, int deadline_ms = 40000)
    {
        QString found;
        wait_until(
            [&] {
                return run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", name},
                           &found) &&
                       !found.trimmed().isEmpty();
            },
            deadline_ms, 100);
        return found.split('\n').value(0).trimmed();
    }
    // A window manager is running: the root window names the one that manages it.
    bool wait_for_window_manager(int deadline_ms = 40000)
    {
        return wait_until(
            [&] {
                QString out;
                return run("/usr/bin/xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, &out) &&
                       out.contains("window id");
            },
            deadline_ms, 100);
    }
    // Starts the window manager, then `program` in `dir` with `args`, and waits for its window
    // "TARVIK": its id once it is mapped and active, or empty (error() says why).
    QString start_managed(const QString& program, const QString& dir, const QStringList& args = {})
    {
        if (!start("/usr/bin/openbox", {}) || !wait_for_window_manager()) {
            error_ = "no window manager";
            return QString();
        }
        if (!start(program, args, dir)) {
            error_ = program.toStdString() + " did not start";
            return QString();
        }
        const QString window = wait_for_window("TARVIK");
        if (window.isEmpty()) {
            error_ = "no TARVIK window within 20 seconds";
            return QString();
        }
        return run("/usr/bin/xdotool", {"windowactivate", "--sync", window}) ? window : QString();
    }
    // The whole screen as an X window dump in `path` (xwd's format, read by read_xwd).
    bool dump_screen(const QString& path)
    {
        return run("/usr/bin/xwd", {"-root", "-silent", "-out", path});
    }

    // The 25 text rows of a snapshot's screen as the headless runner `cli` reads it back (the
    // ROMs from `roms`), margin column taken off and trimmed; empty when it cannot.
    std::vector<std::string> snapshot_rows(const QString& cli, const QString& roms,
                                           const QString& snapshot)
    {
        QString screen;
        if (!run(
                cli,
                {"--rom-dir", roms, "--load-snapshot", snapshot, "--seconds", "0", "--screen-text"},
                &screen))
            return {};
        std::vector<std::string> rows;
        for (const QString& row : screen.split('\n'))
            rows.push_back(row.mid(1).trimmed().toStdString());
        return rows;
    }

private:
    QProcessEnvironment env_;
    std::vector<QProcess*> running_;
    std::string error_;
};

// `image` saved as `file` in `dir`, and copied to the folder TARVIK_KEEP_CAPTURES names, if any.
inline void keep_capture(const QImage& image, const QString& dir, const QString& file)
{
    image.save(dir + "/" + file);
    const QString folder = qEnvironmentVariable("TARVIK_KEEP_CAPTURES");
    if (folder.isEmpty())
        return;
    QFile::remove(folder + "/" + file);
    QFile::copy(dir + "/" + file, folder + "/" + file);
}

// A test with an X server of its own and a session on it, stopped in that order at its end:
// the program and the window manager first, then the server.
class XServerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        session_.reset();
        if (server_.state() != QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }

    QProcess server_;                   // the X server
    std::unique_ptr<XSession> session_; // the session on it
};

} // namespace xsession
