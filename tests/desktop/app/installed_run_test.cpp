// The program as a user gets it: installed under a prefix of its own with `cmake --install`,
// started under Xvfb with HOME and the XDG folders in a fresh directory and a ROM (named in
// capitals) in the user's ROM folder. It opens a tape given on its command line and shows the
// game's title screen, keeps its files in the XDG folders only, ends within a second on
// SIGTERM with its settings saved, and speaks the locale's language on a first start. The
// installed desktop entry passes desktop-file-validate and the manual pages are there.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

#include <signal.h>

#include <gtest/gtest.h>

#include "support/shared_data.h"
#include "support/test_machine.h"
#include "support/x_capture.h"
#include "support/x_session.h"

namespace {

using namespace xcapture;

// Share of 64 points of the reference's top `rows`, at 200 %, found at (left, top).
double quick_match(const Picture& capture, const Picture& reference, int rows, int left, int top)
{
    int same = 0;
    for (int i = 0; i < 64; ++i) {
        const int x = (i * 37) % reference.width, y = (i * 11) % rows;
        same += capture.at(left + 2 * x, top + 2 * y) == reference.at(x, y);
    }
    return same / 64.0;
}

// Best share of the reference's top `rows`, at 200 %, found anywhere on the screen: a quick
// look every 4 pixels, then every place around a promising one.
double best_match(const Picture& capture, const Picture& reference, int rows)
{
    Picture top = reference;
    top.height = rows;
    double best = 0;
    for (int y = 0; y + rows * 2 <= capture.height; y += 4)
        for (int x = 0; x + top.width * 2 <= capture.width; x += 4) {
            if (quick_match(capture, reference, rows, x, y) < 0.8)
                continue;
            for (int dy = std::max(0, y - 4); dy <= y + 4; ++dy)
                for (int dx = std::max(0, x - 4); dx <= x + 4; ++dx)
                    best = std::max(best, match(capture, top, dx, dy));
        }
    return best;
}

class InstalledRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        rom_ = shared_path("roms/vg5k11.bin");
        tape_ = shared_path("tapes/mabool.k7");
        if (!shared_file_exists(rom_) || !shared_file_exists(tape_)) {
            if (running_in_ci())
                FAIL() << "shared data missing in CI";
            GTEST_SKIP() << "shared ROM or tape missing, test skipped";
        }
        for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xwd", "/usr/bin/xdotool"})
            if (!QFile::exists(tool)) {
                if (running_in_ci())
                    FAIL() << tool << " missing";
                GTEST_SKIP() << tool << " missing, test skipped";
            }
        ASSERT_TRUE(dir_.isValid());
        prefix_ = dir_.filePath("prefix");
        QProcess install;
        install.start(QStringLiteral(TARVIK_CMAKE),
                      {"--install", QStringLiteral(TARVIK_BUILD_DIR), "--prefix", prefix_});
        ASSERT_TRUE(install.waitForFinished(120000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

        display_ = start_xvfb(server_, "1280x1024x24");
        ASSERT_FALSE(display_.isEmpty()) << server_.readAllStandardError().toStdString();
    }
    void TearDown() override
    {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(5000);
        }
        server_.terminate();
        server_.waitForFinished(5000);
    }

    // A fresh home with the ROM in the user's ROM folder; returns its path.
    QString fresh_home(const QString& name)
    {
        const QString home = dir_.filePath(name);
        EXPECT_TRUE(QDir().mkpath(home + "/.local/share/tarvik/roms"));
        EXPECT_TRUE(QFile::copy(QString::fromStdString(rom_),
                                home + "/.local/share/tarvik/roms/VG5K11.BIN"));
        EXPECT_TRUE(QDir().mkpath(home + "/start"));
        return home;
    }
    void start(const QString& home, const QString& lang, const QStringList& args)
    {
        QProcessEnvironment env;
        env.insert("PATH", "/usr/bin:/bin");
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("SDL_AUDIODRIVER", "dummy");
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.insert("XDG_DATA_DIRS", prefix_ + "/share");
        const QString runtime = dir_.filePath("runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("LANG", lang);
        program_.setProcessEnvironment(env);
        program_.setWorkingDirectory(home + "/start");
        program_.start(prefix_ + "/bin/tarvik", args);
        ASSERT_TRUE(program_.waitForStarted());
        wait_for_window();
    }
    // Until the main window is on the screen (its signal handlers are then in place), at most
    // 20 seconds.
    void wait_for_window()
    {
        xsession::XSession x(display_);
        EXPECT_FALSE(x.wait_for_window("^TARVIK ").isEmpty())
            << "no TARVIK window within 20 seconds";
    }
    // The signal (SIGTERM by default); true when the program ended with status 0 within a
    // second.
    bool terminate_within_a_second(int signal = SIGTERM)
    {
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(program_.processId()), signal);
        const bool ended = program_.waitForFinished(1000);
        return ended && clock.elapsed() <= 1000 && program_.exitStatus() == QProcess::NormalExit &&
               program_.exitCode() == 0;
    }
    Picture capture()
    {
        const QString file = dir_.filePath("capture.xwd");
        QProcess dump;
        dump.start("/usr/bin/xwd", {"-root", "-silent", "-display", display_, "-out", file});
        EXPECT_TRUE(dump.waitForFinished(20000));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return read_xwd(f.readAll());
    }
    // Files under `root`, relative to it.
    static QStringList files_under(const QString& root)
    {
        QStringList found;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(root).relativeFilePath(it.next());
        found.sort();
        return found;
    }

    std::string rom_, tape_;
    QTemporaryDir dir_;
    QString prefix_, display_;
    QProcess server_, program_;
};

TEST_F(InstalledRun, OpensATapeFromTheCommandLineAndShowsTheGamesTitle)
{
    // The headless runner's picture of the game's title: the tape loaded by CLOAD.
    const QString work = dir_.filePath("reference");
    ASSERT_TRUE(QDir().mkpath(work));
    QFile keys(work + "/cload.txt");
    ASSERT_TRUE(keys.open(QIODevice::WriteOnly));
    keys.write("CLOAD\r");
    keys.close();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(tape_), work + "/mabool.k7"));
    QProcess cli;
    cli.setWorkingDirectory(work);
    cli.start(prefix_ + "/bin/tarvik-cli",
              {"--rom-dir", QString::fromStdString(shared_path("roms")), "--tape", "mabool.k7",
               "--type", "cload.txt", "--seconds", "15", "--quiet", "--screenshot", "ref.bmp"});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    QFile ref_file(work + "/ref.bmp");
    ASSERT_TRUE(ref_file.open(QIODevice::ReadOnly));
    const Picture reference = read_bmp(ref_file.readAll());
    ASSERT_EQ(reference.width, 336);

    const QString home = fresh_home("home");
    start(home, "en_US.UTF-8", {QString::fromStdString(tape_)});
    // Loading takes a few emulated seconds at real time: until the title is there, at most
    // 40 seconds. The top rows of the title (the game's name in its own characters) do not
    // move.
    double best = 0;
    xsession::wait_until(
        [&] {
            const Picture screen = capture();
            best = screen.width > 0 ? best_match(screen, reference, 60) : 0;
            return best > 0.97;
        },
        40000, 200);
    EXPECT_GT(best, 0.97) << "no title screen in the window";

    ASSERT_TRUE(terminate_within_a_second());
    // Its files are in the XDG folders and nowhere else.
    EXPECT_EQ(files_under(home),
              (QStringList{".config/tarvik/desktop.conf", ".config/tarvik/tarvik.ini",
                           ".local/share/tarvik/roms/VG5K11.BIN"}));
    QFile ini(home + "/.config/tarvik/tarvik.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray settings = ini.readAll();
    ASSERT_GE(settings.size(), 32);
    EXPECT_EQ(settings[0], 4);
    // The tape's path is in the settings, the tape in File > Recent.
    EXPECT_TRUE(settings.contains(QByteArray::fromStdString(tape_)));
    QFile prefs(home + "/.config/tarvik/desktop.conf");
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    EXPECT_TRUE(prefs.readAll().contains(QByteArray::fromStdString(tape_)));
}

// Each quit signal ends it the same way, with the settings saved.
TEST_F(InstalledRun, FirstStartSpeaksTheLocalesLanguage)
{
    const struct {
        const char* lang;
        char language; // byte 1 of the settings file: 0 French, 1 English
        int signal;
    } cases[] = {
        {"en_US.UTF-8", 1, SIGTERM}, {"fr_FR.UTF-8", 0, SIGINT}, {"de_DE.UTF-8", 1, SIGHUP}};
    for (const auto& c : cases) {
        const QString home = fresh_home(QStringLiteral("home_%1").arg(c.lang));
        start(home, c.lang, {});
        ASSERT_TRUE(terminate_within_a_second(c.signal)) << c.lang;
        QFile ini(home + "/.config/tarvik/tarvik.ini");
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << c.lang;
        EXPECT_EQ(ini.readAll().at(1), c.language) << c.lang;
    }
}

TEST_F(InstalledRun, DesktopEntryMimeTypesAndManualPagesAreInstalled)
{
    const QString entry = prefix_ + "/share/applications/tarvik.desktop";
    ASSERT_TRUE(QFile::exists(entry));
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Exec=tarvik %f\n"));
    EXPECT_TRUE(text.contains("MimeType=application/x-vg5000-k7;application/x-tarvik-snapshot;"));
    EXPECT_TRUE(QFile::exists(prefix_ + "/share/mime/packages/tarvik.xml"));
    EXPECT_TRUE(QFile::exists(prefix_ + "/share/man/man6/tarvik.6"));
    EXPECT_TRUE(QFile::exists(prefix_ + "/share/man/man6/tarvik-cli.6"));
    EXPECT_TRUE(QFile::exists(prefix_ + "/share/doc/tarvik/README.md"));

    // --version and --help answer from a terminal without a display.
    for (const char* option : {"--version", "--help"}) {
        QProcess ask;
        QProcessEnvironment env;
        env.insert("PATH", "/usr/bin:/bin");
        ask.setProcessEnvironment(env);
        ask.start(prefix_ + "/bin/tarvik", {option});
        ASSERT_TRUE(ask.waitForFinished(10000));
        EXPECT_EQ(ask.exitCode(), 0) << option << ask.readAllStandardError().toStdString();
        const QByteArray out = ask.readAllStandardOutput();
        const char* begins = option == std::string("--version") ? "tarvik " : "Usage: tarvik";
        EXPECT_TRUE(out.startsWith(begins)) << out.toStdString();
    }

    if (!QFile::exists("/usr/bin/desktop-file-validate")) {
        if (running_in_ci())
            FAIL() << "desktop-file-validate missing";
        GTEST_SKIP() << "desktop-file-validate missing, entry not validated";
    }
    QProcess validate;
    validate.start("/usr/bin/desktop-file-validate", {entry});
    ASSERT_TRUE(validate.waitForFinished(20000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    EXPECT_EQ(validate.readAllStandardOutput(), QByteArray());
}

} // namespace
