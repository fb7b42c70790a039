// The self-pipe between the signal handlers and the event loop.
#include "app/quit_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

int pipe_fds[2] = {-1, -1}; // read end, write end

void on_quit_signal(int)
{
    const int saved = errno;
    const char byte = 1;
    // Nothing else is safe here: one write, whose failure (a full pipe) loses nothing, since
    // a byte is already waiting.
    [[maybe_unused]] const ssize_t n = write(pipe_fds[1], &byte, 1);
    errno = saved;
}

} // namespace

bool quit_signals_install(QObject* parent, std::function<void()> on_signal)
{
    if (pipe_fds[0] < 0 && pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto* notifier = new QSocketNotifier(pipe_fds[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [on_signal] {
        char bytes[16];
        while (read(pipe_fds[0], bytes, sizeof bytes) > 0) {
        }
        on_signal();
    });
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ok = sigaction(s, &action, nullptr) == 0 && ok;
    return ok;
}
