// The desktop program: `tarvik [options] [FILE]` (command_line.h). Its files live in the
// user's folders (desktop_folders.h); SIGTERM, SIGINT and SIGHUP end it through the normal
// shut-down.
#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTimer>

#include <SDL.h>

#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "app/desktop_folders.h"
#include "app/main_window.h"
#include "app/quit_signals.h"
#include "app/ui_actions.h"
#include "system/reset.h"
#include "system/vg5000.h"
#include "text/version.h"

int main(int argc, char** argv)
{
    // The signals are the program's own: SDL would otherwise turn them into an event nobody
    // reads, and the program could not be stopped.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // --help, --version and errors are answered before any window system is needed, so that
    // they work from a terminal without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine command = command_line_parse(arguments);
    if (command.exit_code >= 0) {
        std::fputs(command.output.toLocal8Bit().constData(),
                   command.exit_code == 0 ? stdout : stderr);
        return command.exit_code;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("tarvik");
    QApplication::setApplicationVersion(QString::fromUtf8(version_string()));
    QApplication::setDesktopFileName("tarvik");

    desktop_folders_setup(QDir::currentPath());
    // The program's machine, which the window shows and every command works on. It outlives
    // the window (declared first, destroyed last).
    const auto machine = std::make_unique<Vg5000>();
    Vg5000& m = *machine;
    MainWindow window(m);
    quit_signals_install(&window, [&window] { window.quit_without_questions(); });
    if (!ui_startup(window, command)) {
        // The audio device already plays m's sound ring on its own thread: it stops before m
        // goes.
        ui_release_devices(m);
        return 1;
    }
    // A script runs once the window shows, from the event loop, on a machine just reset as
    // tarvik-cli's is, so that it gives the same result in both; vg.exit ends the program.
    if (!command.script.isEmpty())
        QTimer::singleShot(0, &window, [&window, &command, &m] {
            hard_reset(m);
            const ScriptResult result = ui_run_script(window, command.script, command.script_args);
            if (result.exit_asked) {
                window.quit_without_questions();
                QCoreApplication::exit(result.status);
            }
        });
    return app.exec();
}
