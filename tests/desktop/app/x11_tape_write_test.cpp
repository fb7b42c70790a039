// The real program under Xvfb with a window manager, driven through the X keyboard: a tape made
// with File > Load tape takes a CSAVE, whose recording is in the file while the program still
// runs, and the same tape opened by name takes the next one. Then the quit signals: a restored
// snapshot's recording goes to its recovery file without a question, and when even that cannot be
// written (a full file system) the standard error says so.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include "machine/machine.h"
#include "media/start_dir.h"
#include "media/tape.h"
#include "support/shared_data.h"
#include "support/test_machine.h"
#include "support/x_capture.h"
#include "support/x_session.h"
#include "system/settings_file.h"
#include "system/snapshot.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

using xsession::wait_until;
using xsession::XSession;

qint64 size_of(const QString& path)
{
    return QFileInfo(path).exists() ? QFileInfo(path).size() : -1;
}

class TapeWriteX : public ::testing::Test {
protected:
    void SetUp() override
    {
        TARVIK_REQUIRE_SHARED(shared_path("roms/vg5k11.bin"));
        for (const QString tool :
             {"/usr/bin/Xvfb", "/usr/bin/openbox", "/usr/bin/xdotool", "/usr/bin/xwd"}) {
            if (!QFile::exists(tool)) {
                if (running_in_ci())
                    FAIL() << tool.toStdString() << " missing (scripts/install-deps installs it)";
                GTEST_SKIP() << tool.toStdString() << " missing, test skipped";
            }
        }
        ASSERT_TRUE(dir_.isValid());
        // The pictures taken, kept to be looked at when asked.
        if (qEnvironmentVariableIsSet("TARVIK_KEEP_TEST_FILES"))
            dir_.setAutoRemove(!keep_failed_test_dirs());
        ASSERT_TRUE(
            QFile::link(QString::fromStdString(shared_path("roms")), dir_.filePath("roms")));
        start_dir = dir_.path().toStdString() + "/";
        settings_defaults(vg5000); // a settings file, in English: no About box at the start
        text_language = 1;
        ASSERT_TRUE(settings_save(vg5000));
        display_ = xcapture::start_xvfb(server_, "1024x768x24");
        ASSERT_FALSE(display_.isEmpty());
        x_ = std::make_unique<XSession>(display_);
        x_->set_home(dir_.path());
        ASSERT_TRUE(x_->start("/usr/bin/openbox", {}));
        ASSERT_TRUE(x_->wait_for_window_manager());
    }
    void TearDown() override
    {
        owned_.clear();
        x_.reset();
        server_.kill();
        server_.waitForFinished(5000);
    }

    // Starts the program in the test's folder; its window's id once it is up.
    QString start_program(const QStringList& args)
    {
        program_ = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("SDL_AUDIODRIVER", "dummy");
        env.insert("HOME", dir_.path());
        env.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
        env.insert("XDG_DATA_HOME", data_home_.isEmpty() ? dir_.filePath("data") : data_home_);
        for (const auto& [name, value] : extra_env_)
            env.insert(name, value);
        program_->setProcessEnvironment(env);
        program_->setWorkingDirectory(dir_.path());
        program_->start(QStringLiteral(TARVIK_PROGRAM), args);
        owned_.emplace_back(program_);
        if (!program_->waitForStarted(10000))
            return QString();
        const QString window = x_->wait_for_window("TARVIK", 20000);
        if (!window.isEmpty())
            x_->run("/usr/bin/xdotool", {"windowactivate", "--sync", window});
        return window;
    }
    // Types `text` on the X keyboard, one key every 60 ms.
    void type(const QString& text) { x_->run("/usr/bin/xdotool", {"type", "--delay", "60", text}); }
    // Types a CSAVE until the tape file has grown past `size` (BASIC may still be starting).
    bool csave_until_written(const QString& tape, qint64 size, const QString& name)
    {
        return wait_until(
            [&] {
                type("CSAVE\"" + name + "\"\r");
                return wait_until([&] { return size_of(tape) > size + 20; }, 4000);
            },
            40000, 10);
    }
    void signal_with_a_full_disk(bool small_file_system);
    void look(const QString& name)
    {
        const QString xwd = dir_.filePath(name + ".xwd");
        x_->run("/usr/bin/xwd", {"-root", "-silent", "-display", display_, "-out", xwd});
        x_->run("/usr/bin/convert", {xwd, dir_.filePath(name + ".png")});
    }

    QTemporaryDir dir_;
    QProcess server_;
    QString display_;
    std::unique_ptr<XSession> x_;
    QProcess* program_ = nullptr;
    std::vector<std::unique_ptr<QProcess>> owned_; // every program started, the last first
                                                   // in program_
    QString data_home_; // XDG_DATA_HOME of the program; empty: the test folder's "data"
    std::vector<std::pair<QString, QString>> extra_env_; // more of the program's environment
};

TEST_F(TapeWriteX, ATapeCreatedInTheProgramTakesACsaveThatIsOnDiskWithoutQuitting)
{
    ASSERT_FALSE(start_program({}).isEmpty());
    // File > Load tape through the keyboard: F10 opens the File menu, whose entries are walked
    // with Down until the one that opens the tape chooser (another chooser is closed again).
    QString chooser;
    wait_until(
        [&] {
            for (int downs = 0; downs < 4 && chooser.isEmpty(); ++downs) {
                QStringList keys = {"key", "F10", "sleep", "0.5"};
                for (int i = 0; i < downs; ++i)
                    keys << "key"
                         << "Down";
                keys << "key"
                     << "Return";
                x_->run("/usr/bin/xdotool", keys);
                chooser = x_->wait_for_window("Load a tape", 1500);
                if (chooser.isEmpty())
                    x_->run("/usr/bin/xdotool", {"key", "Escape", "sleep", "0.3", "key", "Escape"});
            }
            return !chooser.isEmpty();
        },
        30000, 10);
    look("chooser");
    if (chooser.isEmpty())
        dir_.setAutoRemove(!keep_failed_test_dirs());
    ASSERT_FALSE(chooser.isEmpty()) << "no file chooser; picture in " << dir_.path().toStdString();
    const QString tape = dir_.filePath("mysave.k7");
    x_->run("/usr/bin/xdotool", {"windowactivate", "--sync", chooser});
    type(tape + "\r");
    ASSERT_TRUE(wait_until([&] { return QFileInfo::exists(tape); }, 10000)) << "tape not made";
    ASSERT_TRUE(csave_until_written(tape, 0, "P"));
    look("saved");
    EXPECT_TRUE(program_->state() == QProcess::Running) << "written while the program runs";
    const qint64 first = size_of(tape);
    program_->terminate();
    ASSERT_TRUE(program_->waitForFinished(20000));
    EXPECT_EQ(size_of(tape), first);

    // Opened by name the next time, the tape is writable still.
    ASSERT_FALSE(start_program({"--no-run", tape}).isEmpty());
    ASSERT_TRUE(csave_until_written(tape, first, "Q"));
    look("saved_again");
    program_->terminate();
    ASSERT_TRUE(program_->waitForFinished(20000));
    QFile f(tape);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_GT(bytes.size(), first + 20);
}

// Two programs with one home: each one's recent files are kept, not only the last one's.
TEST_F(TapeWriteX, TwoProgramsWithOneHomeKeepBothRecentLists)
{
    for (const char* name : {"a.k7", "b.k7"}) {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_FALSE(start_program({"--no-run", dir_.filePath("a.k7")}).isEmpty());
    QProcess* first = program_;
    ASSERT_FALSE(start_program({"--no-run", dir_.filePath("b.k7")}).isEmpty());
    ASSERT_TRUE(wait_until(
        [&] {
            QString found;
            x_->run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "TARVIK"}, &found);
            return found.trimmed().split('\n').size() == 2;
        },
        20000));
    look("two");
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(20000));
    program_->terminate();
    ASSERT_TRUE(program_->waitForFinished(20000));
    QFile conf(dir_.filePath("config/tarvik/desktop.conf"));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    const QByteArray text = conf.readAll();
    EXPECT_TRUE(text.contains("a.k7")) << text.toStdString();
    EXPECT_TRUE(text.contains("b.k7")) << text.toStdString();
}

// A snapshot of a machine whose tape holds recordings not yet in its file (`k7`).
void make_snapshot_with_recordings(const std::string& k7, const std::string& snapshot)
{
    ASSERT_TRUE(tape_load_path(vg5000, k7.c_str()));
    tape_set_protected(tape, *front_end, false);
    for (int i = 0; i < 300; ++i) {
        cpu.A = static_cast<uint8_t>(i);
        tape_write_byte(cpu, machine, config, tape, tape_traffic, *front_end);
    }
    ASSERT_EQ(tape.modified, 1);
    ASSERT_TRUE(snapshot_save(vg5000, snapshot.c_str()));
    tape.modified = false;
    ASSERT_TRUE(tape_unload(vg5000));
}

// A signal while the program would ask whether to write a snapshot's tape asks nothing: the
// program ends at once and the recordings are in the recovery file, the tape's file untouched.
TEST_F(TapeWriteX, ASignalAsksNothingAndKeepsASnapshotsRecordingsInTheRecoveryFile)
{
    const std::string k7 = dir_.filePath("snap.k7").toStdString();
    const std::string mrx = dir_.filePath("s.mrx").toStdString();
    make_snapshot_with_recordings(k7, mrx);
    ASSERT_FALSE(start_program({QString::fromStdString(mrx)}).isEmpty());
    kill(static_cast<pid_t>(program_->processId()), SIGTERM);
    EXPECT_TRUE(program_->waitForFinished(10000)) << "the program did not end";
    const QString err = QString::fromUtf8(program_->readAllStandardError());
    EXPECT_EQ(size_of(QString::fromStdString(k7)), 0);
    EXPECT_EQ(size_of(QString::fromStdString(k7) + ".recovery.k7"), 300) << err.toStdString();
    EXPECT_TRUE(err.contains("kept in")) << err.toStdString();
}

// Even the recovery file cannot be written (the tape and the data folder on a full file
// system): the standard error says the recordings are lost, and why. The full file system is a
// small one filled up (where this machine allows mounting one), or a folder whose every write
// fails as on a full disk (a library loaded into the program).
void TapeWriteX::signal_with_a_full_disk(bool small_file_system)
{
    const QString full = dir_.filePath("full");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("full"));
    if (small_file_system &&
        mount("tmpfs", full.toUtf8().constData(), "tmpfs", 0, "size=64k") != 0) {
        if (running_in_ci())
            GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno)
                         << "): the full disk is the library's";
        GTEST_SKIP() << "no tmpfs can be mounted here, test skipped";
    }
    struct Unmount {
        QString at;
        bool mounted;
        ~Unmount()
        {
            if (mounted)
                umount2(at.toUtf8().constData(), MNT_DETACH);
        }
    } unmount{full, small_file_system};
    data_home_ = full + "/data";
    const std::string k7 = (full + "/snap.k7").toStdString();
    const std::string mrx = dir_.filePath("s.mrx").toStdString();
    make_snapshot_with_recordings(k7, mrx);
    if (small_file_system) {
        QFile filler(full + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    } else {
        extra_env_ = {{"LD_PRELOAD", TARVIK_FULL_DISK_SHIM},
                      {"TARVIK_FULL_DIR", full},
                      {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    }
    ASSERT_FALSE(start_program({QString::fromStdString(mrx)}).isEmpty());
    kill(static_cast<pid_t>(program_->processId()), SIGTERM);
    EXPECT_TRUE(program_->waitForFinished(10000)) << "the program did not end";
    const QString err = QString::fromUtf8(program_->readAllStandardError());
    EXPECT_TRUE(err.contains("they are lost")) << err.toStdString();
    EXPECT_TRUE(err.contains("No space left on device")) << err.toStdString();
    EXPECT_EQ(size_of(QString::fromStdString(k7)), 0);
}

TEST_F(TapeWriteX, ASignalWithAFullFileSystemSaysTheRecordingsAreLost)
{
    signal_with_a_full_disk(true);
}

TEST_F(TapeWriteX, ASignalWithEveryWriteFailingSaysTheRecordingsAreLost)
{
    signal_with_a_full_disk(false);
}

} // namespace
