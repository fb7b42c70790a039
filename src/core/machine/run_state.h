// Whether and how the machine runs, outside the scheduler's own call: the run state (pause,
// typing, debugger open, the run_cycles call in progress), the periods of the scheduler's
// counters, and what changes them from outside a call: a pause, DELTA's non-maskable
// interrupt, the EF9345's busy countdown brought to the processor's place, the clock. The
// scheduler itself, which needs the whole machine, is system/scheduler.h.
//
// Functions: scheduler_video_catch_up, set_pause,
// scheduler_line_period, scheduler_apply_frequency.
//
//   set_pause(run_state, *front_end, true);   // no effect while the debugger is open
//   scheduler_apply_frequency(machine, config); // after config.cpu_khz changed
//   if (!run_state.paused) ...
#pragma once

#include <cstdint>

struct Ef9345;
struct FrontEnd;
struct Machine;
struct MachineConfig;
struct Vg5000;
struct Vg5000Cpu;

constexpr int32_t kIrqPeriod = 80000;     // cycles between maskable interrupts
constexpr int32_t kBlinkPeriod = 2000000; // cycles between toggles of the blink flip-flop
constexpr int32_t kRowSteps = 31;         // row steps per frame: rows 0-24, then 25-30 blank
constexpr int32_t kIrqVector = 0xFF;      // data byte of the periodic interrupt

// Where the processor stands within the current run_cycles call.
struct RunCall {
    bool running;   // a z80_execute or z80_step call of run_cycles is running
    int32_t length; // budget of the stretch of the call running now (up to the next event)
    int32_t before; // cycles of the stretch run before the z80_execute call running now (0)
    int32_t budget; // budget of the z80_execute call running now
    int32_t video;  // cycles of the stretch already taken off the EF9345's busy countdown
};

// Where the typing engine stands.
enum class KeySimState : int32_t {
    none,        // nothing is being typed
    text_left,   // text remains to be typed
    window_open, // a typing window is open: the machine runs while text is typed
};

struct RunState {
    bool paused;               // the machine is paused; only set_pause writes it
    KeySimState key_sim_state; // the typing engine's state
    bool debugger_open;        // the debugger window is open (set_pause changes nothing then)
    RunCall call;              // the run_cycles call in progress, if any
    bool nmi_requested;        // DELTA pressed during the call: raised once it returns
    // Told the machine and the cycles of every run_cycles call while a typing step runs
    // (window_open): the typing engine measures its waits in emulated time. Null while
    // nothing is typed.
    void (*typing_clock)(Vg5000& m, int32_t cycles);
    // Runs the processor in place of the plain z80_execute (the debugger's checking bus while
    // a watchpoint is set); same meaning as z80_execute. Null: the plain processor.
    int32_t (*execute)(Vg5000Cpu& z, int32_t budget);
};

// Brings the EF9345's busy countdown to the processor's place within the current run_cycles
// call, so that a status read finds the chip free once its command is done rather than only
// after the call. The port map calls it before every access to the chip; outside a call it
// does nothing. The countdown goes down by the cycles run, the accessing instruction's whole
// cost included, so a chip read sees the same countdown however the time was cut into calls.
void scheduler_video_catch_up(RunState& run_state, const Vg5000Cpu& cpu, Ef9345& ef9345);
// The cycle the processor stands at: Machine.cycle_clock, and within a run_cycles stretch the
// cycles run so far in it, the accessing instruction's whole cost included (as the port map
// sees it during an access).
int64_t run_clock_now(const RunState& run_state, const Vg5000Cpu& cpu, const Machine& machine);
// Pauses (on) or runs the machine, and has the front end's pause mark follow; ignored while
// the debugger is open.
void set_pause(RunState& run_state, const FrontEnd& front_end, bool on);
// Cycles per row step at `khz`: khz * 20 / 31, khz taken into the accepted range
// (kCpuKhzMin-kCpuKhzMax) first.
int32_t scheduler_line_period(int32_t khz);
// Machine.line_period from MachineConfig.cpu_khz (start-up, hard reset, frequency change).
void scheduler_apply_frequency(Machine& machine, const MachineConfig& config);
