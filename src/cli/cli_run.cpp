// How tarvik-cli runs the machine.
#include "cli_run.h"

#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli_report.h"
#include "devices/key_sim.h"
#include "devices/sound_out.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/file_replace.h"
#include "media/tape.h"
#include "media/tape_autorun.h"
#include "media/wav_tape.h"
#include "system/key_sim_steps.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

constexpr double kProgressAfter = 3.0; // host seconds before the first progress line
constexpr double kProgressEvery = 2.0; // host seconds between progress lines

// Why the file at `path` cannot be a tape.
std::string mount_problem(const char* path)
{
    struct stat st {};
    if (stat(path, &st) != 0)
        return std::strerror(errno);
    if (!S_ISREG(st.st_mode))
        return message_text(Msg::cli_not_a_regular_file);
    if (st.st_size > kTapeMaxLength)
        return message_fields(
            Msg::cli_more_than_a_tape,
            {std::to_string(static_cast<long long>(st.st_size)), std::to_string(kTapeMaxLength)});
    if (std::FILE* f = std::fopen(path, "rb"))
        std::fclose(f);
    else
        return std::strerror(errno);
    return message_text(Msg::cli_not_readable);
}

uint64_t tape_bytes_moved(Vg5000& m)
{
    return m.tape_traffic.bytes_read + m.tape_traffic.bytes_written;
}

} // namespace

std::string current_dir()
{
    std::vector<char> buffer(4096);
    if (getcwd(buffer.data(), buffer.size()) == nullptr)
        return ".";
    return buffer.data();
}

// Chooses the image: the one asked for, which must be usable; else 1.1, or the one usable.
void select_rom(Vg5000& m, const Options& o)
{
    const RomLoadReport report = rom_load_images(m, o.rom_dir);
    if (!report.usable[0] && !report.usable[1])
        failure(report.message);
    if (o.machine.rom_version >= 0 && !report.usable[o.machine.rom_version])
        failure(message_fields(Msg::cli_basic_unusable, {kRomNames[o.machine.rom_version],
                                                         kRomFiles[o.machine.rom_version]}) +
                "\n" + report.problems[o.machine.rom_version] + report.searched);
    int version = o.machine.rom_version >= 0 ? o.machine.rom_version : 1;
    if (!report.usable[version]) {
        // Only a change of BASIC is worth a word: the other image missing is not.
        version = 1 - version;
        if (!quiet_run)
            std::fprintf(stderr, "tarvik-cli: %s", report.message.c_str());
    }
    m.config.rom_version = version;
}

// Recordings on a tape restored from a snapshot are never written: nobody can agree to
// writing them to the file the snapshot names. They are not dropped without a word.
bool report_unconfirmed_recordings(Vg5000& m)
{
    if (!m.tape.mounted || !m.tape.modified || m.tape.write_back == WriteBack::allowed)
        return false;
    say(message_fields(Msg::cli_recordings_not_written, {m.tape.path}));
    return true;
}

void mount_tape(Vg5000& m, const Options& o)
{
    if (!tape_load_path(m, o.tape) || !m.tape.mounted)
        failure(message_fields(Msg::cli_cannot_mount, {o.tape, mount_problem(o.tape)}));
    if (o.tape_write && !file_may_write(m.tape.path))
        failure(message_fields(Msg::cli_tape_read_only, {o.tape}));
    // Mounted writable unless another program holds it (said by Msg::tape_in_use); without
    // --tape-write nothing is recorded.
    if (!o.tape_write)
        tape_set_protected(m.tape, *m.front_end, true);
}

// Samples between two looks at a recording that has ended, to write it back.
constexpr int64_t kWriteBackCheck = kSoundRate / 10;

bool report_refused_recordings(Vg5000& m)
{
    if (m.tape_traffic.refused == 0)
        return false;
    say(message_fields(Msg::cli_recording_refused, {m.tape.path}));
    return true;
}

namespace {

// Runs the machine while the typing engine has text (the ROM's input wait takes each character
// through its trap), with a progress line every few host seconds. Nothing listens to the sound
// while text is typed, so the machine runs one row step per run_cycles call, the longest step
// the scheduler allows, rather than one audio sample, and draws no picture: the rows are all
// drawn again in the first whole frame after the typing.
// The typing ends with the text, or when the ROM stops asking for characters (warning
// Msg::typing_stopped, after at most a minute of emulated time per character).
void run_typing(Vg5000& m)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    double next_progress = kProgressAfter;
    ef9345_set_drawing(m.render_tracking, false);
    while (m.run_state.key_sim_state == KeySimState::text_left) {
        key_sim_frame(m);
        const double host = std::chrono::duration<double>(clock::now() - start).count();
        if (host >= next_progress && !quiet_run) {
            std::fprintf(stderr, "tarvik-cli: %s, %.1f s\n",
                         message_count_of(Msg::typing_progress, key_sim_typed(m.key_sim),
                                          key_sim_total(m.key_sim))
                             .c_str(),
                         host);
            next_progress = host + kProgressEvery;
        }
    }
    ef9345_set_drawing(m.render_tracking, true);
}

void report_incomplete(Vg5000& m, const char* what)
{
    std::fprintf(
        stderr, "tarvik-cli: %s: %s\n", what,
        message_count_of(Msg::typing_incomplete, key_sim_typed(m.key_sim), key_sim_total(m.key_sim))
            .c_str());
}

void silent_warning(void*, Msg) {}

} // namespace

// Types the text of the file at `path` (--type, or a listing given as FILE). Returns false when
// the text was not typed whole, having said so.
bool type_file(Vg5000& m, const char* path, const char* what)
{
    std::snprintf(m.key_sim.text_path, sizeof m.key_sim.text_path, "%s", path);
    if (key_sim_from_file(m.key_sim, m.run_state) == KeySimFile::too_large)
        failure(std::string(what) + ": " + path + ": " + message_text(Msg::typing_file_too_large));
    run_typing(m);
    if (key_sim_typed(m.key_sim) >= key_sim_total(m.key_sim))
        return true;
    report_incomplete(m, what);
    return false;
}

// Types what starts the mounted tape's first recording. A recording that starts itself once
// loaded stops the typing after its load command: that is no fault and is not reported.
bool type_tape_start(Vg5000& m, const char* what)
{
    const std::string lines = tape_autorun_text(m.tape, m.wav_tape);
    if (lines.empty())
        return true; // nothing found on the tape to start: mounted only
    const auto first_line = static_cast<int32_t>(lines.find('\r') + 1);
    key_sim_from_text(m.key_sim, m.run_state, reinterpret_cast<const uint8_t*>(lines.data()),
                      static_cast<int32_t>(lines.size()));
    const FrontEnd* printing = m.front_end;
    FrontEnd quiet = *printing;
    quiet.post_warning = silent_warning;
    m.front_end = &quiet;
    run_typing(m);
    m.front_end = printing;
    if (key_sim_typed(m.key_sim) >= key_sim_total(m.key_sim) ||
        key_sim_typed(m.key_sim) >= first_line)
        return true;
    front_end_post_warning(*m.front_end, Msg::typing_stopped);
    report_incomplete(m, what);
    return false;
}

// Runs `samples` audio samples' worth of cycles; returns the host seconds it took.
double run_samples(Vg5000& m, int64_t samples, LastTraffic& last)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    double next_progress = kProgressAfter;
    TapeTraffic seen = m.tape_traffic;
    for (int64_t done = 0; done < samples; ++done) {
        run_sample(m);
        // A recording that has ended is on disk at once, as on the desktop.
        if (done % kWriteBackCheck == 0)
            tape_write_back_when_quiet(m, m.machine.cycle_clock);
        if (m.tape_traffic.bytes_read != seen.bytes_read ||
            m.tape_traffic.bytes_written != seen.bytes_written) {
            last.sample = done;
            last.written = m.tape_traffic.bytes_written != seen.bytes_written;
            seen = m.tape_traffic;
        }
        if (done % kSoundRate == kSoundRate - 1) {
            const double host = std::chrono::duration<double>(clock::now() - start).count();
            if (host >= next_progress && !quiet_run) {
                say(message_fields(Msg::cli_run_progress,
                                   {number(static_cast<double>(done + 1) / kSoundRate, 0),
                                    number(static_cast<double>(samples) / kSoundRate, 0),
                                    number(host, 1)}));
                next_progress = host + kProgressEvery;
            }
        }
    }
    return std::chrono::duration<double>(clock::now() - start).count();
}

// The run has reached its end while the ROM was moving bytes to or from the tape (the last
// one `quiet_so_far` samples ago): goes on until no byte has moved for kRecordingQuiet
// emulated seconds, or `wait` seconds have been added. Returns false when the bound was hit,
// after saying what the tape holds.
bool finish_recording(Vg5000& m, double wait, bool writing, int64_t quiet_so_far)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const int64_t quiet = std::llround(kRecordingQuiet * kSoundRate);
    const int64_t most = std::llround(wait * kSoundRate);
    const uint64_t written_before = m.tape_traffic.bytes_written;
    if (!quiet_run)
        say(message_fields(writing ? Msg::cli_going_on_writing : Msg::cli_going_on_reading,
                           {number(wait, 0)}));
    uint64_t moved = tape_bytes_moved(m);
    int64_t since = quiet_so_far; // samples since a byte last moved
    double next_progress = kProgressEvery;
    int64_t done = 0;
    for (; done < most && since < quiet; ++done, ++since) {
        run_sample(m);
        if (done % kWriteBackCheck == 0)
            tape_write_back_when_quiet(m, m.machine.cycle_clock);
        if (tape_bytes_moved(m) != moved) {
            moved = tape_bytes_moved(m);
            since = 0;
        }
        if (done % kSoundRate == kSoundRate - 1) {
            const double host = std::chrono::duration<double>(clock::now() - start).count();
            if (host >= next_progress && !quiet_run) {
                say(message_fields(Msg::cli_recording_progress,
                                   {number(static_cast<double>(done + 1) / kSoundRate, 0),
                                    std::to_string(m.tape.position),
                                    std::to_string(m.tape.length)}));
                next_progress = host + kProgressEvery;
            }
        }
    }
    if (since >= quiet) {
        if (!quiet_run)
            say(message_fields(Msg::cli_recording_ended,
                               {number(static_cast<double>(done) / kSoundRate, 1)}));
        return true;
    }
    writing = writing || m.tape_traffic.bytes_written != written_before;
    say(message_fields(writing ? Msg::cli_still_writing : Msg::cli_still_reading,
                       {number(wait, 0)}));
    say(message_fields(Msg::cli_tape_holds,
                       {std::to_string(m.tape.length), std::to_string(m.tape.position)}));
    for (const std::string& line : tape_list_files(m.tape))
        std::fprintf(stderr, "  %s\n", line.c_str());
    return false;
}
