// The desktop program's emulation loop: a timer that runs the machine at real time, paced by
// the sound output, or flat out in fast forward, with the typing windows around each run.
//
// Real time: every 10 ms the sound ring is refilled (a buffer is 23 ms of sound and eight are
// queued, so the device never runs dry); the machine runs one sample at a time inside
// sound_tick, and between ticks the program sleeps. Fast forward (Tab held, the menu toggle,
// typing or a sound tape, each with its preference): the sound is muted, each tick runs the
// machine for at most 12 ms of host time and returns to the event loop (so input and painting
// go on), and the picture is presented at most every 20 ms of host time.
//
//   RunLoop loop(machine, view);
//   loop.start();
//   loop.set_key_held(true);          // Tab pressed: fast forward while held
//   loop.set_rewinding(true);         // the rewind key held: time runs backwards
//
// Between runs the rewind ring (Vg5000.rewind) takes its states; a replay being recorded or
// played gets its inputs and checkpoints through system/replay.h. While a replay plays, the
// typing windows, key steps and joysticks are the replay's, not the loop's.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>

class ScreenView;
struct Vg5000;

class RunLoop : public QObject {
    Q_OBJECT
public:
    // Runs `m` (kept by its owner for longer than the loop) and presents its frames on `view`.
    RunLoop(Vg5000& m, ScreenView* view, QObject* parent = nullptr);
    ~RunLoop() override;

    void start();
    void stop();
    bool running() const { return timer_.isActive(); }
    // Tab held / released.
    void set_key_held(bool held);
    // The rewind key held (true) or released: each tick steps back through the rewind ring,
    // the sound muted, the picture shown.
    void set_rewinding(bool on);
    bool rewinding() const { return rewinding_; }
    // The menu's fast-forward toggle.
    void set_toggled(bool on);
    bool toggled() const { return toggled_; }
    // Whether the machine runs flat out now.
    bool fast() const { return fast_; }
    // Emulated seconds per host second over the last half second of fast forward.
    double speed() const { return speed_; }
    // The status bar's text for fast forward and typing ("" when neither runs).
    QString status_text() const;
    // status_text() for the status bar, remembered as the text it shows: when it changes (a
    // typing over within one tick included) status_changed follows.
    QString status_shown();
    // One tick now (tests).
    void tick();

signals:
    // status_text changed (about twice a second while fast forward or typing runs).
    void status_changed();
    // The replay being played has ended (Vg5000.replay.outcome says how).
    void replay_ended();

private:
    bool fast_wanted() const;
    void set_fast(bool on);
    void run_flat_out();

    Vg5000& m_; // the machine run
    ScreenView* view_;
    QTimer timer_;
    bool key_held_ = false;
    bool rewinding_ = false;
    bool toggled_ = false;
    bool fast_ = false;
    double speed_ = 0;
    int64_t samples_ = 0;          // samples' worth run flat out since speed_clock_ started
    QElapsedTimer speed_clock_;    // measures speed_
    QElapsedTimer present_clock_;  // time since the last presentation in fast forward
    QElapsedTimer joystick_clock_; // time since the last joystick poll
    QElapsedTimer status_clock_;   // time since status_changed was last emitted
    QElapsedTimer rewind_clock_;   // time since the last state gone back while rewinding
    QString last_status_;          // the text the status bar was last given
};
