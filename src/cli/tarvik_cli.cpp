// tarvik-cli: the machine without a window, for scripts, tests and benchmarks. It hard-resets
// the VG5000, optionally restores a snapshot, mounts a tape, loads a BASIC listing and types a
// text file, runs the machine unthrottled for a number of emulated seconds in the steps the
// sound output uses, and then writes what was asked: a snapshot, a screenshot, the text on the
// screen, the BASIC listing, the speed.
//
// A run that reaches its end while the ROM is still writing or reading a recording goes on
// until the recording ends (at most --tape-wait more emulated seconds, with progress lines).
//
// With --script the run is the Lua script's instead (script/script_run.h), after the same
// set-up: the machine reset, a snapshot restored and a tape mounted when asked for.
//
// Exit status: 0 done; 1 the ROM or a file could not be used, a conversion found nothing, a
// recording was cut by the --tape-wait bound, recordings or printed text could not be written,
// or the standard output could not be written (each with its message); 2 bad arguments (with
// the usage text), an output that is also an input among them. Messages are in the locale's
// language (French for a locale beginning with "fr", English otherwise).
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli_arguments.h"
#include "cli_conversions.h"
#include "cli_listings.h"
#include "cli_report.h"
#include "cli_run.h"
#include "cli_trace.h"
#include "devices/display.h"
#include "devices/key_sim.h"
#include "devices/printer.h"
#include "devices/sound_out.h"
#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"
#include "ef9345/screen_text.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/file_journal.h"
#include "media/screenshot.h"
#include "media/screenshot_png.h"
#include "media/tape.h"
#include "script/script_run.h"
#include "system/machine_state.h"
#include "system/reset.h"
#include "system/scheduler.h"
#include "system/screen_redraw.h"
#include "system/settings_file.h"
#include "system/snapshot.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

// Restores the snapshot at `path`; a file that cannot be used ends the program.
void load_snapshot(Vg5000& m, const char* path, const char* what)
{
    const SnapshotResult result = snapshot_load(m, path);
    if (result == kSnapshotUnreadable)
        failure(message_fields(Msg::cli_cannot_open_snapshot, {path}));
    if (result != kSnapshotLoaded) {
        // The refusal names the file on its second line: one line here.
        std::string refusal = message_with(snapshot_refusal_message(result), path);
        for (char& c : refusal)
            if (c == '\n')
                c = ' ';
        failure(std::string(what) + ": " + refusal);
    }
}

// Restores the machine state at `path`; a file that cannot be used ends the program.
void load_state(Vg5000& m, const char* path, const char* what)
{
    std::string tape_path;
    const MachineStateResult r = machine_state_load(m, path, &tape_path);
    if (r == MachineStateResult::loaded)
        return;
    // The refusal names the file on its second line: one line here.
    std::string refusal = file_box_text(machine_state_refusal(r, path, tape_path));
    for (char& c : refusal)
        if (c == '\n')
            c = ' ';
    failure(std::string(what) + ": " + refusal);
}

// FILE: loads and starts it as the desktop program does: a tape mounted and its first
// recording loaded and started, a snapshot restored, a BASIC listing entered and started (unless
// --no-run), a text typed. False when the typing
// did not reach its end (having said so).
bool open_file(Vg5000& m, const Options& o)
{
    switch (open_kind(o.open)) {
    case OpenKind::tape: {
        Options mount = o;
        mount.tape = o.open;
        mount.tape_write = false;
        if (report_unconfirmed_recordings(m))
            return false;
        mount_tape(m, mount);
        return type_tape_start(m, o.open);
    }
    case OpenKind::snapshot:
        load_snapshot(m, o.open, o.open);
        return true;
    case OpenKind::state:
        load_state(m, o.open, o.open);
        return true;
    case OpenKind::listing: {
        Options listing = o;
        listing.load_bas = o.open;
        load_listing(m, listing); // a refusal ends the program
        return true;
    }
    case OpenKind::text:
        return type_file(m, o.open, o.open);
    case OpenKind::unknown:
        break;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    text_language = language_from_environment();
    std::atexit(check_standard_output);
    const Options o = parse_arguments(argc, argv);
    quiet_run = o.quiet;
    // The runner's machine. Like its front end it lives as long as the program (a function's
    // static, destroyed at exit): a failure ends the program through exit, and the tape is
    // still written back then.
    static Vg5000 machine;
    Vg5000& m = machine;

    start_dir = std::string(o.printer_dir != nullptr ? o.printer_dir : current_dir().c_str());
    if (start_dir.empty() || start_dir.back() != '/')
        start_dir += '/';
    // The runner's front end: warnings and notices as lines on the error output. It lives as
    // long as the program, whose exit may still flush a tape.
    static FrontEnd printing = kSilentFrontEnd;
    printing.post_warning = print_warning;
    printing.post_notice = print_notice;
    m.front_end = &printing;
    // Rewrites in place that a kill cut are completed before any file is read.
    file_journal_recover_all(*m.front_end);

    select_rom(m, o);
    m.config.ram_expansion = o.machine.ram_expansion < 0 ? 0 : o.machine.ram_expansion;
    m.config.cpu_khz = o.khz;
    machine_select_ram(m.machine, m.cpu, m.config);
    scheduler_apply_frequency(m.machine, m.config);
    hard_reset(m);

    if (o.k7_to_wav[0] != nullptr)
        return convert_k7_to_wav(m, o);
    if (o.wav_to_k7[0] != nullptr) {
        const int status = convert_wav_to_k7(m, o);
        printer_close(m.printer_port, *m.front_end);
        return status;
    }
    if (o.bas_to_k7[0] != nullptr)
        return convert_bas_to_k7(m, o);
    if (o.k7_to_bas[0] != nullptr)
        return convert_k7_to_bas(m, o);

    if (o.load_snapshot != nullptr) {
        load_snapshot(m, o.load_snapshot, "--load-snapshot");
        // The snapshot's tape is an input as well, unless --tape takes its place.
        if (m.tape.mounted && o.tape == nullptr)
            refuse_output_onto_input(o, m.tape.path);
    }
    if (o.load_state != nullptr) {
        load_state(m, o.load_state, "--load-state");
        // The state's tape is an input as well, unless --tape takes its place.
        if (m.tape.mounted && o.tape == nullptr)
            refuse_output_onto_input(o, m.tape.path);
    }
    int status = 0;
    if (o.tape != nullptr) {
        if (report_unconfirmed_recordings(m))
            status = 1;
        mount_tape(m, o);
    }
    if (o.script != nullptr) {
        const ScriptResult result = script_run(m, o.script, o.script_args);
        std::fflush(stdout);
        if (!result.message.empty())
            std::fprintf(stderr, "tarvik-cli: %s\n", result.message.c_str());
        printer_close(m.printer_port, *m.front_end);
        return result.status;
    }
    trace_begin(m, o);
    if (o.load_bas != nullptr)
        load_listing(m, o);
    bool typed_whole = o.open == nullptr || open_file(m, o);
    if (o.type != nullptr && !type_file(m, o.type, "--type"))
        typed_whole = false;

    const int64_t samples = std::llround(o.seconds * kSoundRate);
    LastTraffic last;
    const double host_seconds = run_samples(m, samples, last);
    if (last.sample >= 0 &&
        samples - 1 - last.sample < std::llround(kRecordingQuiet * kSoundRate) &&
        !finish_recording(m, o.tape_wait, last.written, samples - 1 - last.sample))
        status = 1;

    if (!trace_end(m, o))
        status = 1;
    if (!typed_whole)
        status = 1;
    // A run of less than two frames after typing may not have drawn a whole frame again yet.
    if ((o.type != nullptr || o.open != nullptr) &&
        samples * m.config.cpu_khz * 1000 / kSoundRate <
            2 * int64_t(kRowSteps) * m.machine.line_period)
        screen_redraw(m);
    errno = 0;
    if (o.save_snapshot != nullptr && !snapshot_save(m, o.save_snapshot)) {
        say(cannot_write("--save-snapshot", o.save_snapshot));
        status = 1;
    }
    errno = 0;
    if (o.save_state != nullptr && !machine_state_save(m, o.save_state)) {
        say(cannot_write("--save-state", o.save_state));
        status = 1;
    }
    errno = 0;
    if (o.screenshot != nullptr && !screenshot_write_by_name(m.ef9345, m.screen, o.screenshot)) {
        say(cannot_write("--screenshot", o.screenshot));
        status = 1;
    }
    if (o.save_bas != nullptr && save_listing(m, o) != 0)
        status = 1;
    if (o.screen_text)
        for (const std::string& row : screen_text_utf8_rows(m.ef9345))
            std::printf("%s\n", row.c_str());
    if (o.bench) {
        const double cycles = static_cast<double>(samples) * m.config.cpu_khz * 1000 / kSoundRate;
        const double emulated = static_cast<double>(samples) / kSoundRate;
        const double host = host_seconds > 0 ? host_seconds : 1e-9;
        std::printf("%s\n",
                    message_fields(Msg::cli_bench,
                                   {number(emulated, 2), number(cycles, 0),
                                    std::to_string(m.config.cpu_khz), number(host_seconds, 3),
                                    number(cycles / host, 0), number(emulated / host, 1)})
                        .c_str());
    }

    // Only the tape mounted here with --tape-write is written back; a modified tape restored
    // from a snapshot would need the user's consent, which a headless run does not give.
    if (o.tape_write && m.tape.mounted && m.tape.modified && !tape_flush(m)) {
        say(message_fields(Msg::cli_cannot_write_back, {m.tape.path}));
        status = 1;
    }
    if (report_unconfirmed_recordings(m))
        status = 1;
    if (report_refused_recordings(m))
        status = 1;
    printer_close(m.printer_port, *m.front_end);
    if (printer_lost(m.printer_port)) // said when it happened
        status = 1;
    return status;
}
