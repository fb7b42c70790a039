// The emulation loop of the desktop program.
#include "app/run_loop.h"

#include <string>

#include "app/preferences.h"
#include "devices/key_queue.h"
#include "devices/key_sim.h"
#include "devices/sound_out.h"
#include "machine/config.h"
#include "machine/machine.h"
#include "media/tape.h"
#include "media/wav_tape.h"
#include "platform/joystick_sdl.h"
#include "platform/sound_sdl.h"
#include "system/key_sim_steps.h"
#include "system/key_wiring.h"
#include "system/scheduler.h"
#include "system/sound_tick.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "widgets/screen_view.h"

namespace {

constexpr int kTickMs = 10;        // real time: the sound ring is looked at this often
constexpr int kRefillsPerTick = 3; // sound buffers (23 ms each) one tick may refill
constexpr int kFastBudgetMs = 12;  // host time one fast-forward tick runs the machine
constexpr int kFastPresentMs = 20; // at most 50 pictures per host second
constexpr int kJoystickPollMs = 10;
constexpr int kSpeedWindowMs = 500;   // the speed factor is measured over this much
constexpr int kSamplesPerBatch = 512; // samples run between two looks at the clock
constexpr int kStatusMs = 250;        // least time between two status texts

} // namespace

RunLoop::RunLoop(Vg5000& m, ScreenView* view, QObject* parent) : QObject(parent), m_(m), view_(view)
{
    timer_.setTimerType(Qt::CoarseTimer);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &RunLoop::tick);
    joystick_clock_.start();
    present_clock_.start();
    speed_clock_.start();
    status_clock_.start();
}

RunLoop::~RunLoop()
{
    timer_.stop();
}

void RunLoop::start()
{
    timer_.start();
}

void RunLoop::stop()
{
    timer_.stop();
    set_fast(false);
}

void RunLoop::set_key_held(bool held)
{
    key_held_ = held;
}

void RunLoop::set_toggled(bool on)
{
    toggled_ = on;
}

bool RunLoop::fast_wanted() const
{
    if (m_.run_state.paused)
        return false; // nothing to run
    return key_held_ || toggled_ ||
           (m_.run_state.key_sim_state != KeySimState::none && prefs.fast_forward_typing) ||
           (prefs.fast_forward_tape && tape_wants_turbo(m_.wav_tape, m_.cassette));
}

void RunLoop::set_fast(bool on)
{
    if (on == fast_)
        return;
    fast_ = on;
    if (view_)
        view_->hold_presentation(on);
    sound_device_mute(m_.sound_out, on);
    timer_.setInterval(on ? 0 : kTickMs);
    samples_ = 0;
    speed_ = 0;
    speed_clock_.restart();
    present_clock_.restart();
}

void RunLoop::run_flat_out()
{
    QElapsedTimer budget;
    budget.start();
    do {
        for (int i = 0; i < kSamplesPerBatch; ++i)
            run_sample(m_);
        samples_ += kSamplesPerBatch;
    } while (budget.elapsed() < kFastBudgetMs && m_.run_state.paused != 1);
}

void RunLoop::tick()
{
    if (joystick_clock_.elapsed() >= kJoystickPollMs) {
        joystick_clock_.restart();
        joystick_poll(m_);
    }
    set_fast(fast_wanted());

    const bool typing = m_.run_state.key_sim_state == KeySimState::text_left;
    if (typing)
        key_sim_begin(m_);
    if (fast_) {
        run_flat_out();
    } else {
        for (int i = 0; i < kRefillsPerTick; ++i)
            sound_tick(m_);
    }
    if (typing)
        key_sim_end(m_);
    // Key steps nothing has read are played on emulated time.
    key_queue_update(m_.key_queue, key_wiring(m_));
    // A recording that has ended goes to its file at once, not only at the unload or the exit.
    if (tape_write_back_when_quiet(m_, m_.machine.cycle_clock))
        emit status_changed();

    if (fast_) {
        if (present_clock_.elapsed() >= kFastPresentMs) {
            present_clock_.restart();
            if (view_)
                view_->flush();
        }
        const qint64 ms = speed_clock_.elapsed();
        if (ms >= kSpeedWindowMs) {
            speed_ =
                static_cast<double>(samples_) / kSoundRate / (static_cast<double>(ms) / 1000.0);
            samples_ = 0;
            speed_clock_.restart();
        }
    }
    // The status bar follows at most four times a second, and at once when a text appears or goes.
    const QString status = status_text();
    if (status != last_status_ &&
        (status.isEmpty() != last_status_.isEmpty() || status_clock_.elapsed() >= kStatusMs)) {
        last_status_ = status;
        status_clock_.restart();
        emit status_changed();
    }
}

QString RunLoop::status_shown()
{
    last_status_ = status_text();
    return last_status_;
}

QString RunLoop::status_text() const
{
    QString s;
    if (fast_ && speed_ > 0)
        s = QString::fromStdString(message_with(MsgWith::fast_forward_speed,
                                                std::to_string(static_cast<int>(speed_ + 0.5))));
    if (m_.run_state.key_sim_state != KeySimState::none && key_sim_total(m_.key_sim) > 0) {
        if (!s.isEmpty())
            s += QStringLiteral("   ");
        s += QString::fromStdString(message_count_of(
            Msg::typing_progress, key_sim_typed(m_.key_sim), key_sim_total(m_.key_sim)));
    }
    return s;
}
