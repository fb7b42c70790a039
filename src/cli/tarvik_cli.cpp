// tarvik-cli: the machine without a window, for scripts, tests and benchmarks. It hard-resets
// the VG5000, optionally restores a snapshot, mounts a tape and types a text file, runs the
// machine unthrottled for a number of emulated seconds in the steps the sound output uses,
// and then writes what was asked: a snapshot, a screenshot, the text on the screen, the speed.
//
// Exit status: 0 done; 1 the ROM or a file could not be used (with its message); 2 bad
// arguments (with the usage text).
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

#include "devices/key_sim.h"
#include "devices/printer.h"
#include "devices/sound_out.h"
#include "ef9345/screen_text.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "machine/scheduler.h"
#include "media/screenshot.h"
#include "media/tape.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/settings_file.h"
#include "system/snapshot.h"
#include "text/messages.h"

namespace {

constexpr const char* kUsage =
    "usage: tarvik-cli [options]\n"
    "  --rom-dir DIR          look for vg5k10.bin and vg5k11.bin in DIR first\n"
    "  --basic 1.0|1.1        BASIC version (default 1.1)\n"
    "  --ram 16|32|48         RAM in kilobytes (default 16)\n"
    "  --khz N                processor clock, 400-40000 kHz (default 4000)\n"
    "  --seconds S            emulated seconds to run, 0-86400 (default 3)\n"
    "  --screenshot FILE.bmp  write the screen as a bitmap after the run\n"
    "  --screen-text          print the 25 text rows of the screen after the run\n"
    "  --bench                print the emulation speed\n"
    "  --tape FILE.k7         mount a tape (created empty when missing)\n"
    "  --tape-write           allow the machine to write on the tape\n"
    "  --type FILE            type the text of FILE after the reset, then run S seconds\n"
    "  --load-snapshot FILE   restore a snapshot before the run\n"
    "  --save-snapshot FILE   save a snapshot after the run\n"
    "  --printer DIR          directory of the printer file tarvik-printer.txt\n"
    "  --help                 this text\n";

constexpr double kMaxSeconds = 86400.0;
constexpr double kProgressAfter = 3.0;     // host seconds before the first progress line
constexpr double kProgressEvery = 2.0;     // host seconds between progress lines

struct Options {
    const char* rom_dir = nullptr;
    int rom_version = -1;          // -1: not given (1.1, or the one image that is usable)
    int ram_expansion = 0;
    int khz = 4000;
    double seconds = 3.0;
    const char* screenshot = nullptr;
    bool screen_text = false;
    bool bench = false;
    const char* tape = nullptr;
    bool tape_write = false;
    const char* type = nullptr;
    const char* load_snapshot = nullptr;
    const char* save_snapshot = nullptr;
    const char* printer_dir = nullptr;
};

[[noreturn]] void usage_error(const std::string& problem)
{
    std::fprintf(stderr, "tarvik-cli: %s\n%s", problem.c_str(), kUsage);
    std::exit(2);
}

[[noreturn]] void failure(const std::string& problem)
{
    std::fprintf(stderr, "tarvik-cli: %s\n", problem.c_str());
    std::exit(1);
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
                usage_error("option " + name + " needs a value");
            return argv[++i];
        };
        auto flag = [&]() {
            if (value != nullptr)
                usage_error("option " + name + " takes no value");
        };

        if (name == "--help" || name == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (name == "--rom-dir") {
            o.rom_dir = take();
            if (!is_directory(o.rom_dir))
                usage_error(std::string("--rom-dir: ") + o.rom_dir + " is not a directory");
        } else if (name == "--basic") {
            const std::string v = take();
            if (v == "1.0")
                o.rom_version = 0;
            else if (v == "1.1")
                o.rom_version = 1;
            else
                usage_error("--basic: \"" + v + "\" is neither 1.0 nor 1.1");
        } else if (name == "--ram") {
            const std::string v = take();
            if (v == "16")
                o.ram_expansion = 0;
            else if (v == "32")
                o.ram_expansion = 1;
            else if (v == "48")
                o.ram_expansion = 2;
            else
                usage_error("--ram: \"" + v + "\" is not 16, 32 or 48");
        } else if (name == "--khz") {
            const char* v = take();
            if (!parse_int(v, kCpuKhzMin, kCpuKhzMax, o.khz))
                usage_error(std::string("--khz: \"") + v + "\" is not a whole number from " +
                            std::to_string(kCpuKhzMin) + " to " + std::to_string(kCpuKhzMax));
        } else if (name == "--seconds") {
            const char* v = take();
            char* end = nullptr;
            const double s = std::strtod(v, &end);
            if (end == v || *end != '\0' || !std::isfinite(s) || s < 0 || s > kMaxSeconds)
                usage_error(std::string("--seconds: \"") + v + "\" is not a number from 0 to 86400");
            o.seconds = s;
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
                usage_error(std::string("--type: cannot read the file ") + o.type);
        } else if (name == "--load-snapshot") {
            o.load_snapshot = take();
            if (!is_readable_file(o.load_snapshot))
                usage_error(std::string("--load-snapshot: cannot read the file ") + o.load_snapshot);
        } else if (name == "--save-snapshot") {
            o.save_snapshot = take();
        } else if (name == "--printer") {
            o.printer_dir = take();
            if (!is_directory(o.printer_dir))
                usage_error(std::string("--printer: ") + o.printer_dir + " is not a directory");
        } else {
            usage_error("unknown argument \"" + std::string(argv[i]) + "\"");
        }
    }
    if (o.tape_write && o.tape == nullptr)
        usage_error("--tape-write needs --tape");
    if (o.type != nullptr && std::strlen(o.type) >= sizeof key_sim.text_path)
        usage_error("--type: the path is longer than 259 characters");
    if (o.tape != nullptr && std::strlen(o.tape) >= sizeof tape.path)
        usage_error("--tape: the path is longer than 259 characters");
    return o;
}

std::string current_dir()
{
    std::vector<char> buffer(4096);
    if (getcwd(buffer.data(), buffer.size()) == nullptr)
        return ".";
    return buffer.data();
}

void print_warning(Msg message)
{
    std::fprintf(stderr, "tarvik-cli: warning: %s\n", message_text(message));
}

// Chooses the image: the one asked for, which must be usable; else 1.1, or the one usable.
void select_rom(const Options& o)
{
    const RomLoadReport report = rom_load_images(o.rom_dir);
    if (!report.usable[0] && !report.usable[1])
        failure(report.message);
    if (o.rom_version >= 0 && !report.usable[o.rom_version])
        failure(report.message + std::string(kRomNames[o.rom_version]) + " was asked for.");
    if (!report.message.empty())
        std::fprintf(stderr, "tarvik-cli: %s", report.message.c_str());
    int version = o.rom_version >= 0 ? o.rom_version : 1;
    if (!report.usable[version])
        version = 1 - version;
    config.rom_version = version;
}

void mount_tape(const Options& o)
{
    if (!tape_load_path(o.tape) || !tape.mounted)
        failure(std::string("--tape: cannot mount ") + o.tape);
    tape.write_protected = o.tape_write ? 0 : 1;
}

void type_text(const Options& o)
{
    std::snprintf(key_sim.text_path, sizeof key_sim.text_path, "%s", o.type);
    key_sim_from_file();
    // The engine drives the machine itself until the ROM has read every character.
    while (run_state.key_sim_state == 1)
        key_sim_step();
}

// Runs `samples` audio samples' worth of cycles; returns the host seconds it took.
double run_samples(int64_t samples, int32_t cycles_per_sample)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    double next_progress = kProgressAfter;
    for (int64_t done = 0; done < samples; ++done) {
        run_cycles(cycles_per_sample);
        if (done % kSoundRate == kSoundRate - 1) {
            const double host = std::chrono::duration<double>(clock::now() - start).count();
            if (host >= next_progress) {
                std::fprintf(stderr, "tarvik-cli: %.0f of %.0f emulated seconds, %.1f s\n",
                             static_cast<double>(done + 1) / kSoundRate,
                             static_cast<double>(samples) / kSoundRate, host);
                next_progress = host + kProgressEvery;
            }
        }
    }
    return std::chrono::duration<double>(clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const Options o = parse_arguments(argc, argv);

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

    if (o.load_snapshot != nullptr) {
        const SnapshotResult result = snapshot_load(o.load_snapshot);
        if (result == kSnapshotUnreadable)
            failure(std::string("--load-snapshot: cannot open ") + o.load_snapshot);
        if (result != kSnapshotLoaded)
            failure(std::string("--load-snapshot: ") + o.load_snapshot + " refused: " +
                    message_with(snapshot_refusal_message(result), o.load_snapshot));
    }
    if (o.tape != nullptr)
        mount_tape(o);
    if (o.type != nullptr)
        type_text(o);

    const int32_t cycles_per_sample = config.cpu_khz * 1000 / kSoundRate;
    const int64_t samples = std::llround(o.seconds * kSoundRate);
    const double host_seconds = run_samples(samples, cycles_per_sample);

    int status = 0;
    if (o.save_snapshot != nullptr && !snapshot_save(o.save_snapshot)) {
        std::fprintf(stderr, "tarvik-cli: --save-snapshot: cannot write %s\n", o.save_snapshot);
        status = 1;
    }
    if (o.screenshot != nullptr && !screenshot_write(o.screenshot)) {
        std::fprintf(stderr, "tarvik-cli: --screenshot: cannot write %s\n", o.screenshot);
        status = 1;
    }
    if (o.screen_text)
        for (const std::string& row : screen_text_rows())
            std::printf("%s\n", row.c_str());
    if (o.bench) {
        const double cycles = static_cast<double>(samples) * cycles_per_sample;
        const double emulated = static_cast<double>(samples) / kSoundRate;
        const double host = host_seconds > 0 ? host_seconds : 1e-9;
        std::printf("emulated %.2f s (%.0f cycles at %d kHz) in %.3f s: %.0f cycles per second, "
                    "%.1f x real time\n",
                    emulated, cycles, config.cpu_khz, host_seconds, cycles / host, emulated / host);
    }

    // Only the tape mounted here with --tape-write is written back; a modified tape restored
    // from a snapshot would need the user's consent, which a headless run does not give.
    if (o.tape_write && tape.mounted && tape.modified && !tape_flush()) {
        std::fprintf(stderr, "tarvik-cli: --tape: cannot write the tape back to %s\n", tape.path);
        status = 1;
    }
    printer_close();
    return status;
}
