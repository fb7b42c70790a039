// SIGTERM, SIGINT and SIGHUP end the desktop program through its normal shut-down, as closing
// the window does, without any question. The handler only writes a byte to a pipe; a
// QSocketNotifier on the other end calls the given function from the event loop, where it is
// safe to save settings and flush the tape.
//
// Functions: quit_signals_install.
//
//   quit_signals_install(&app, [&] { window.quit_without_questions(); });
#pragma once

#include <functional>

class QObject;

// Installs the three handlers; `on_signal` runs in the event loop once per signal received.
// False when the pipe or a handler cannot be set up (the signals then keep their defaults).
bool quit_signals_install(QObject* parent, std::function<void()> on_signal);
