// tarvik-cli: the machine without a window, for scripts, tests and benchmarks. It hard-resets
// the VG5000, optionally restores a snapshot, mounts a tape and types a text file, runs the
// machine unthrottled for a number of emulated seconds in the steps the sound output uses,
// and then writes what was asked: a snapshot, a screenshot, the text on the screen, the speed.
//
// A run that reaches its end while the ROM is still writing or reading a recording goes on
// until the recording ends (at most --tape-wait more emulated seconds, with progress lines).
//
// Exit status: 0 done; 1 the ROM or a file could not be used, a recording was cut by the
// --tape-wait bound, or recordings could not be written (each with its message); 2 bad
// arguments (with the usage text). Messages are in the locale's language (French for a locale
// beginning with "fr", English otherwise).
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devices/display.h"
#include "devices/key_sim.h"
#include "devices/printer.h"
#include "devices/sound_out.h"
#include "ef9345/ef9345.h"
#include "ef9345/screen_text.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "machine/scheduler.h"
#include "media/file_replace.h"
#include "media/screenshot.h"
#include "media/screenshot_png.h"
#include "media/sound_file.h"
#include "media/tape.h"
#include "media/tape_convert.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/settings_file.h"
#include "system/snapshot.h"
#include "system/sound_to_k7.h"
#include "text/messages.h"
#include "text/version.h"

namespace {

constexpr double kMaxSeconds = 86400.0;
constexpr double kProgressAfter = 3.0; // host seconds before the first progress line
constexpr double kProgressEvery = 2.0; // host seconds between progress lines
// A recording is in progress while the tape traps have moved a byte within this many emulated
// seconds: longer than the ROM's pause between a recording's header and its data.
constexpr double kRecordingQuiet = 2.0;
// Samples between two looks at a recording that has ended, to write it back.
constexpr int64_t kWriteBackCheck = kSoundRate / 10;

struct Options {
    const char* rom_dir = nullptr;
    int rom_version = -1; // -1: not given (1.1, or the one image that is usable)
    int ram_expansion = 0;
    int khz = 4000;
    double seconds = 3.0;
    double tape_wait = 900.0; // most extra emulated seconds for a recording in progress
    const char* screenshot = nullptr;
    bool screen_text = false;
    bool bench = false;
    const char* tape = nullptr;
    bool tape_write = false;
    const char* type = nullptr;
    const char* load_snapshot = nullptr;
    const char* save_snapshot = nullptr;
    const char* printer_dir = nullptr;
    const char* k7_to_wav[2] = {nullptr, nullptr}; // IN.k7, OUT.wav
    const char* wav_to_k7[2] = {nullptr, nullptr}; // IN.wav, OUT.k7
    TapeBaud baud = kBaud1200;
    bool quiet = false;
};

// 0 (French) for a locale name beginning with "fr", 1 (English) for any other; the first set
// of LC_ALL, LC_MESSAGES and LANG decides, as for every program of the system.
int language_from_environment()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0')
            return std::strncmp(v, "fr", 2) == 0 ? 0 : 1;
    }
    return 1;
}

[[noreturn]] void usage_error(const std::string& problem)
{
    std::fprintf(stderr, "tarvik-cli: %s\n%s", problem.c_str(), message_text(Msg::cli_usage));
    std::exit(2);
}

[[noreturn]] void failure(const std::string& problem)
{
    std::fprintf(stderr, "tarvik-cli: %s\n", problem.c_str());
    std::exit(1);
}

// One line on the error output.
void say(const std::string& line)
{
    std::fprintf(stderr, "tarvik-cli: %s\n", line.c_str());
}

// A number as the reports show it, `decimals` digits after the point.
std::string number(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

bool parse_int(const char* text, long low, long high, int& out)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool is_directory(const char* path)
{
    struct stat st {};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_readable_file(const char* path)
{
    struct stat st {};
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

Options parse_arguments(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        const char* value = nullptr;
        const size_t eq = name.find('=');
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = argv[i] + eq + 1;
            name.resize(eq);
        }
        // The option's value: after '=' or the next argument.
        auto take = [&]() -> const char* {
            if (value != nullptr)
                return value;
            if (i + 1 >= argc)
                usage_error(message_fields(Msg::cli_needs_value, {name}));
            return argv[++i];
        };
        auto flag = [&]() {
            if (value != nullptr)
                usage_error(message_fields(Msg::cli_takes_no_value, {name}));
        };

        if (name == "--help" || name == "-h") {
            std::fputs(message_text(Msg::cli_usage), stdout);
            std::exit(0);
        } else if (name == "--version") {
            std::printf("tarvik-cli %s\n", version_string());
            std::exit(0);
        } else if (name == "--quiet") {
            flag();
            o.quiet = true;
        } else if (name == "--rom-dir") {
            o.rom_dir = take();
            if (!is_directory(o.rom_dir))
                usage_error(message_fields(Msg::cli_not_a_directory, {"--rom-dir", o.rom_dir}));
        } else if (name == "--basic") {
            const std::string v = take();
            if (v == "1.0")
                o.rom_version = 0;
            else if (v == "1.1")
                o.rom_version = 1;
            else
                usage_error(message_fields(Msg::cli_bad_basic, {v}));
        } else if (name == "--ram") {
            const std::string v = take();
            if (v == "16")
                o.ram_expansion = 0;
            else if (v == "32")
                o.ram_expansion = 1;
            else if (v == "48")
                o.ram_expansion = 2;
            else
                usage_error(message_fields(Msg::cli_bad_ram, {v}));
        } else if (name == "--khz") {
            const char* v = take();
            if (!parse_int(v, kCpuKhzMin, kCpuKhzMax, o.khz))
                usage_error(message_fields(
                    Msg::cli_bad_khz, {v, std::to_string(kCpuKhzMin), std::to_string(kCpuKhzMax)}));
        } else if (name == "--seconds") {
            const char* v = take();
            char* end = nullptr;
            const double s = std::strtod(v, &end);
            if (end == v || *end != '\0' || !std::isfinite(s) || s < 0 || s > kMaxSeconds)
                usage_error(message_fields(Msg::cli_bad_seconds, {"--seconds", v}));
            o.seconds = s;
        } else if (name == "--tape-wait") {
            const char* v = take();
            char* end = nullptr;
            const double s = std::strtod(v, &end);
            if (end == v || *end != '\0' || !std::isfinite(s) || s < 0 || s > kMaxSeconds)
                usage_error(message_fields(Msg::cli_bad_seconds, {"--tape-wait", v}));
            o.tape_wait = s;
        } else if (name == "--screenshot") {
            o.screenshot = take();
        } else if (name == "--screen-text") {
            flag();
            o.screen_text = true;
        } else if (name == "--bench") {
            flag();
            o.bench = true;
        } else if (name == "--tape") {
            o.tape = take();
        } else if (name == "--tape-write") {
            flag();
            o.tape_write = true;
        } else if (name == "--type") {
            o.type = take();
            if (!is_readable_file(o.type))
                failure(message_fields(Msg::cli_cannot_read, {"--type", o.type}));
        } else if (name == "--load-snapshot") {
            o.load_snapshot = take();
            if (!is_readable_file(o.load_snapshot))
                failure(message_fields(Msg::cli_cannot_read, {"--load-snapshot", o.load_snapshot}));
        } else if (name == "--save-snapshot") {
            o.save_snapshot = take();
        } else if (name == "--printer") {
            o.printer_dir = take();
            if (!is_directory(o.printer_dir))
                usage_error(message_fields(Msg::cli_not_a_directory, {"--printer", o.printer_dir}));
        } else if (name == "--k7-to-wav" || name == "--wav-to-k7") {
            const char** pair = name == "--k7-to-wav" ? o.k7_to_wav : o.wav_to_k7;
            pair[0] = take();
            if (i + 1 >= argc)
                usage_error(message_fields(Msg::cli_needs_two_files, {name}));
            pair[1] = argv[++i];
            if (!is_readable_file(pair[0]))
                usage_error(message_fields(Msg::cli_cannot_read, {name, pair[0]}));
        } else if (name == "--baud") {
            const std::string v = take();
            if (v == "1200")
                o.baud = kBaud1200;
            else if (v == "2400")
                o.baud = kBaud2400;
            else
                usage_error(message_fields(Msg::cli_bad_baud, {v}));
        } else {
            usage_error(message_fields(Msg::cli_unknown_argument, {argv[i]}));
        }
    }
    if (o.k7_to_wav[0] != nullptr && o.wav_to_k7[0] != nullptr)
        usage_error(message_text(Msg::cli_one_conversion));
    if (o.tape_write && o.tape == nullptr)
        usage_error(message_text(Msg::cli_tape_write_needs_tape));
    if (o.type != nullptr && std::strlen(o.type) >= sizeof key_sim.text_path)
        usage_error(message_fields(Msg::cli_path_too_long, {"--type"}));
    if (o.tape != nullptr && std::strlen(o.tape) >= sizeof tape.path)
        usage_error(message_fields(Msg::cli_path_too_long, {"--tape"}));
    // Only a tape the machine may write on is created: a mistyped name is not a new tape.
    struct stat st {};
    if (o.tape != nullptr && !o.tape_write && stat(o.tape, &st) != 0)
        failure(message_fields(Msg::cli_no_such_tape, {"--tape", o.tape}));
    return o;
}

std::string current_dir()
{
    std::vector<char> buffer(4096);
    if (getcwd(buffer.data(), buffer.size()) == nullptr)
        return ".";
    return buffer.data();
}

bool quiet_run = false; // --quiet: warnings and progress lines are not printed

void print_warning(Msg message)
{
    if (!quiet_run)
        std::fprintf(stderr, "tarvik-cli: %s\n",
                     message_fields(Msg::cli_warning, {message_text(message)}).c_str());
}

// Chooses the image: the one asked for, which must be usable; else 1.1, or the one usable.
void select_rom(const Options& o)
{
    const RomLoadReport report = rom_load_images(o.rom_dir);
    if (!report.usable[0] && !report.usable[1])
        failure(report.message);
    if (o.rom_version >= 0 && !report.usable[o.rom_version])
        failure(message_fields(Msg::cli_basic_unusable,
                               {kRomNames[o.rom_version], kRomFiles[o.rom_version]}) +
                "\n" + report.problems[o.rom_version] + report.searched);
    int version = o.rom_version >= 0 ? o.rom_version : 1;
    if (!report.usable[version]) {
        // Only a change of BASIC is worth a word: the other image missing is not.
        version = 1 - version;
        if (!quiet_run)
            std::fprintf(stderr, "tarvik-cli: %s", report.message.c_str());
    }
    config.rom_version = version;
}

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

// Recordings on a tape restored from a snapshot are never written: nobody can agree to
// writing them to the file the snapshot names. They are not dropped without a word.
bool report_unconfirmed_recordings()
{
    if (!tape.mounted || !tape.modified || tape.write_back == kWriteBackAllowed)
        return false;
    say(message_fields(Msg::cli_recordings_not_written, {tape.path}));
    return true;
}

void mount_tape(const Options& o)
{
    if (!tape_load_path(o.tape) || !tape.mounted)
        failure(message_fields(Msg::cli_cannot_mount, {o.tape, mount_problem(o.tape)}));
    if (o.tape_write && !file_may_write(tape.path))
        failure(message_fields(Msg::cli_tape_read_only, {o.tape}));
    // Mounted writable unless another program holds it (said by warning 294); without
    // --tape-write nothing is recorded.
    if (!o.tape_write)
        tape_set_protected(1);
}

// Recordings the protection refused are written nowhere: said once, at the end.
bool report_refused_recordings()
{
    if (tape_traffic.refused == 0)
        return false;
    say(message_fields(Msg::cli_recording_refused, {tape.path}));
    return true;
}

// Types the text of --type with the machine running (the ROM's input wait takes each
// character through its trap), with a progress line every few host seconds. Nothing listens
// to the sound while text is typed, so the machine runs one row step per run_cycles call, the
// longest step the scheduler allows, rather than one audio sample, and draws no picture: the
// rows are all drawn again in the first whole frame after the typing.
// The typing ends with the text, or when the ROM stops asking for characters (warning 44,
// after at most a minute of emulated time per character). Returns false when the text was not
// typed whole, having said so.
bool type_text(const Options& o)
{
    using clock = std::chrono::steady_clock;
    std::snprintf(key_sim.text_path, sizeof key_sim.text_path, "%s", o.type);
    if (key_sim_from_file() == KeySimFile::too_large)
        failure(std::string("--type: ") + o.type + ": " + message_text(Msg::typing_file_too_large));
    const auto start = clock::now();
    double next_progress = kProgressAfter;
    ef9345_set_drawing(false);
    while (run_state.key_sim_state == 1) {
        key_sim_begin();
        for (int i = 0; i < kRowSteps; ++i) // one frame of emulated time
            run_cycles(machine.line_period);
        key_sim_end();
        const double host = std::chrono::duration<double>(clock::now() - start).count();
        if (host >= next_progress && !quiet_run) {
            std::fprintf(
                stderr, "tarvik-cli: %s, %.1f s\n",
                message_count_of(Msg::typing_progress, key_sim_typed(), key_sim_total()).c_str(),
                host);
            next_progress = host + kProgressEvery;
        }
    }
    ef9345_set_drawing(true);
    if (key_sim_typed() >= key_sim_total())
        return true;
    std::fprintf(
        stderr, "tarvik-cli: --type: %s\n",
        message_count_of(Msg::typing_incomplete, key_sim_typed(), key_sim_total()).c_str());
    return false;
}

uint64_t tape_bytes_moved()
{
    return tape_traffic.bytes_read + tape_traffic.bytes_written;
}

// The last byte the tape traps moved during a run.
struct LastTraffic {
    int64_t sample = -1;  // the sample after which it moved; -1: none
    bool written = false; // it was recorded (else read)
};

// Runs `samples` audio samples' worth of cycles; returns the host seconds it took.
double run_samples(int64_t samples, int32_t cycles_per_sample, LastTraffic& last)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    double next_progress = kProgressAfter;
    TapeTraffic seen = tape_traffic;
    for (int64_t done = 0; done < samples; ++done) {
        run_cycles(cycles_per_sample);
        // A recording that has ended is on disk at once, as on the desktop.
        if (done % kWriteBackCheck == 0)
            tape_write_back_when_quiet(machine.cycle_clock);
        if (tape_traffic.bytes_read != seen.bytes_read ||
            tape_traffic.bytes_written != seen.bytes_written) {
            last.sample = done;
            last.written = tape_traffic.bytes_written != seen.bytes_written;
            seen = tape_traffic;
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
bool finish_recording(double wait, bool writing, int64_t quiet_so_far, int32_t cycles_per_sample)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const int64_t quiet = std::llround(kRecordingQuiet * kSoundRate);
    const int64_t most = std::llround(wait * kSoundRate);
    const uint64_t written_before = tape_traffic.bytes_written;
    if (!quiet_run)
        say(message_fields(writing ? Msg::cli_going_on_writing : Msg::cli_going_on_reading,
                           {number(wait, 0)}));
    uint64_t moved = tape_bytes_moved();
    int64_t since = quiet_so_far; // samples since a byte last moved
    double next_progress = kProgressEvery;
    int64_t done = 0;
    for (; done < most && since < quiet; ++done, ++since) {
        run_cycles(cycles_per_sample);
        if (done % kWriteBackCheck == 0)
            tape_write_back_when_quiet(machine.cycle_clock);
        if (tape_bytes_moved() != moved) {
            moved = tape_bytes_moved();
            since = 0;
        }
        if (done % kSoundRate == kSoundRate - 1) {
            const double host = std::chrono::duration<double>(clock::now() - start).count();
            if (host >= next_progress && !quiet_run) {
                say(message_fields(Msg::cli_recording_progress,
                                   {number(static_cast<double>(done + 1) / kSoundRate, 0),
                                    std::to_string(tape.position), std::to_string(tape.length)}));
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
    writing = writing || tape_traffic.bytes_written != written_before;
    say(message_fields(writing ? Msg::cli_still_writing : Msg::cli_still_reading,
                       {number(wait, 0)}));
    say(message_fields(Msg::cli_tape_holds,
                       {std::to_string(tape.length), std::to_string(tape.position)}));
    for (const std::string& line : tape_list_files())
        std::fprintf(stderr, "  %s\n", line.c_str());
    return false;
}

// A line now and then on a long conversion, as on a long run.
void print_conversion_progress(double seconds, double length)
{
    using clock = std::chrono::steady_clock;
    static const auto start = clock::now();
    static double next_progress = kProgressAfter;
    const double host = std::chrono::duration<double>(clock::now() - start).count();
    if (host < next_progress)
        return;
    say(message_fields(Msg::cli_conversion_progress,
                       {number(seconds, 0), number(length, 0), number(host, 1)}));
    next_progress = host + kProgressEvery;
}

// --k7-to-wav: the K7's bytes as the ROM writes them.
int convert_k7_to_wav(const Options& o)
{
    std::FILE* f = std::fopen(o.k7_to_wav[0], "rb");
    std::vector<uint8_t> k7;
    if (f != nullptr) {
        uint8_t buffer[65536];
        size_t n = 0;
        const size_t most = size_t(kTapeMaxLength);
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && k7.size() <= most)
            k7.insert(k7.end(), buffer, buffer + n);
        std::fclose(f);
    }
    if (f == nullptr || k7.size() > size_t(kTapeMaxLength))
        failure(message_fields(Msg::cli_cannot_read, {"--k7-to-wav", o.k7_to_wav[0]}));
    if (sound_file_kind(o.k7_to_wav[0]) != SoundKind::not_sound)
        failure(message_fields(Msg::cli_sound_not_k7, {o.k7_to_wav[0]}));
    const TapeSignal signal = k7_to_signal(k7, o.baud);
    if (!sound_file_write(o.k7_to_wav[1], signal))
        failure(message_fields(Msg::cli_cannot_write, {"--k7-to-wav", o.k7_to_wav[1]}));
    say(message_fields(Msg::cli_k7_written_as_sound,
                       {std::to_string(k7.size()), number(double(signal.length) / signal.rate, 1),
                        o.baud == kBaud2400 ? "2400" : "1200", o.k7_to_wav[1]}));
    return 0;
}

// --wav-to-k7: the recording played into the ROM's lead-in search and read-byte routines.
int convert_wav_to_k7(const Options& o)
{
    std::vector<uint8_t> k7;
    int resyncs = 0;
    const int32_t refusal = wav_to_k7(o.wav_to_k7[0], k7, print_conversion_progress, &resyncs);
    if (refusal != 0)
        failure(std::string("--wav-to-k7: ") + o.wav_to_k7[0] + ": " + message_text(refusal));
    tape_unload();
    const FilePiece piece = {k7.data(), k7.size()};
    if (!file_replace(o.wav_to_k7[1], &piece, 1))
        failure(message_fields(Msg::cli_cannot_write, {"--wav-to-k7", o.wav_to_k7[1]}));
    std::string said =
        message_fields(Msg::cli_k7_read_from_sound, {std::to_string(k7.size()), o.wav_to_k7[1]});
    if (resyncs > 0)
        said += " " + message_fields(Msg::cli_bytes_skipped, {std::to_string(resyncs)});
    say(said);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    text_language = language_from_environment();
    const Options o = parse_arguments(argc, argv);
    quiet_run = o.quiet;

    start_dir = std::string(o.printer_dir != nullptr ? o.printer_dir : current_dir().c_str());
    if (start_dir.empty() || start_dir.back() != '/')
        start_dir += '/';
    front_end_reset();
    front_end.post_warning = print_warning;

    select_rom(o);
    config.ram_expansion = o.ram_expansion;
    config.cpu_khz = o.khz;
    machine_select_ram();
    scheduler_apply_frequency();
    hard_reset();

    if (o.k7_to_wav[0] != nullptr)
        return convert_k7_to_wav(o);
    if (o.wav_to_k7[0] != nullptr) {
        const int status = convert_wav_to_k7(o);
        printer_close();
        return status;
    }

    if (o.load_snapshot != nullptr) {
        const SnapshotResult result = snapshot_load(o.load_snapshot);
        if (result == kSnapshotUnreadable)
            failure(message_fields(Msg::cli_cannot_open_snapshot, {o.load_snapshot}));
        if (result != kSnapshotLoaded) {
            // The refusal names the file on its second line: one line here.
            std::string refusal = message_with(snapshot_refusal_message(result), o.load_snapshot);
            for (char& c : refusal)
                if (c == '\n')
                    c = ' ';
            failure("--load-snapshot: " + refusal);
        }
    }
    int status = 0;
    if (o.tape != nullptr) {
        if (report_unconfirmed_recordings())
            status = 1;
        mount_tape(o);
    }
    const int32_t cycles_per_sample = config.cpu_khz * 1000 / kSoundRate;
    const bool typed_whole = o.type == nullptr || type_text(o);

    const int64_t samples = std::llround(o.seconds * kSoundRate);
    LastTraffic last;
    const double host_seconds = run_samples(samples, cycles_per_sample, last);
    if (last.sample >= 0 &&
        samples - 1 - last.sample < std::llround(kRecordingQuiet * kSoundRate) &&
        !finish_recording(o.tape_wait, last.written, samples - 1 - last.sample, cycles_per_sample))
        status = 1;

    if (!typed_whole)
        status = 1;
    // A run of less than two frames after typing may not have drawn a whole frame again yet.
    if (o.type != nullptr &&
        samples * cycles_per_sample < 2 * int64_t(kRowSteps) * machine.line_period)
        screen_redraw();
    if (o.save_snapshot != nullptr && !snapshot_save(o.save_snapshot)) {
        const std::string said =
            message_fields(Msg::cli_cannot_write, {"--save-snapshot", o.save_snapshot});
        std::fprintf(stderr, "tarvik-cli: %s\n", said.c_str());
        status = 1;
    }
    if (o.screenshot != nullptr && !screenshot_write_by_name(o.screenshot)) {
        const std::string said =
            message_fields(Msg::cli_cannot_write, {"--screenshot", o.screenshot});
        std::fprintf(stderr, "tarvik-cli: %s\n", said.c_str());
        status = 1;
    }
    if (o.screen_text)
        for (const std::string& row : screen_text_utf8_rows())
            std::printf("%s\n", row.c_str());
    if (o.bench) {
        const double cycles = static_cast<double>(samples) * cycles_per_sample;
        const double emulated = static_cast<double>(samples) / kSoundRate;
        const double host = host_seconds > 0 ? host_seconds : 1e-9;
        std::printf("%s\n", message_fields(Msg::cli_bench,
                                           {number(emulated, 2), number(cycles, 0),
                                            std::to_string(config.cpu_khz), number(host_seconds, 3),
                                            number(cycles / host, 0), number(emulated / host, 1)})
                                .c_str());
    }

    // Only the tape mounted here with --tape-write is written back; a modified tape restored
    // from a snapshot would need the user's consent, which a headless run does not give.
    if (o.tape_write && tape.mounted && tape.modified && !tape_flush()) {
        say(message_fields(Msg::cli_cannot_write_back, {tape.path}));
        status = 1;
    }
    if (report_unconfirmed_recordings())
        status = 1;
    if (report_refused_recordings())
        status = 1;
    printer_close();
    return status;
}
