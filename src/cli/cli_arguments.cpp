// tarvik-cli's arguments and the language of its messages.
#include "cli_arguments.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli_report.h"
#include "devices/key_sim.h"
#include "machine/config.h"
#include "media/tape.h"
#include "text/messages.h"
#include "text/version.h"

namespace {

// Turns the command line into an Options value in one pass from left to right, then checks the
// combinations that no single argument can decide. Each option's branch gets its value through
// take or refuses one through flag, and a bad value leaves through usage_error or failure, so the
// code after such a call counts on it not returning. Paths are kept as pointers into argv, which
// must outlive the Options. Outputs are compared with inputs by file identity, not by spelling,
// and that check can be called again once a tape's file is known from elsewhere.
constexpr double kMaxSeconds = 86400.0;
// Most instructions --trace-count asks for.
constexpr long kTraceCountMax = 1000000000;

// Accepts a decimal number only when it fills the whole text and lies within low to high, both
// included; on failure `out` keeps its value. The bounds must themselves fit an int, since the
// cast at the end relies on them.
bool parse_int(const char* text, long low, long high, int& out)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // An empty text leaves end at its start, and "4000x" leaves it on the x; both are refused.
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool is_directory(const char* path)
{
    struct stat st {};
    // stat follows links, so a link to a directory counts as one.
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_readable_file(const char* path)
{
    struct stat st {};
    // Tested before the opening, because opening a named pipe for reading could block until
    // something writes to it.
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // stat succeeds on a file whose contents this user may not read; only the opening shows that.
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

// Are `a` and `b` the same existing file (one device and inode, links followed)?
bool same_file(const char* a, const char* b)
{
    struct stat sa {
    }, sb{};
    // A null path or a file that does not exist gives false, so callers may pass options that were
    // not given and outputs not yet created.
    return a != nullptr && b != nullptr && stat(a, &sa) == 0 && stat(b, &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

int language_from_environment()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // A variable set to nothing counts as unset: with LC_ALL empty and LANG "fr_FR.UTF-8" the
        // result is 0, while LC_ALL "C" gives 1 whatever LANG holds.
        if (v != nullptr && *v != '\0')
            return std::strncmp(v, "fr", 2) == 0 ? 0 : 1;
    }
    return 1;
}

Options parse_arguments(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        const char* value = nullptr;
        const size_t eq = name.find('=');
        // "--khz=4000" splits into the name "--khz" and the value "4000". Only words starting with
        // "--" are split, so a file name holding '=' stays whole, and the first '=' decides, so a
        // value may hold others.
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            // Points into argv rather than into name, which is cut on the next line and gone after
            // this turn of the loop.
            value = argv[i] + eq + 1;
            name.resize(eq);
        }
        // The option's value: after '=' or the next argument.
        auto take = [&]() -> const char* {
            if (value != nullptr)
                return value;
            if (i + 1 >= argc)
                usage_error(message_fields(Msg::cli_needs_value, {name}));
            // Moves the loop's own index, so the value is not read again as an option; it is taken
            // even when it begins with "--".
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
        } else if (name == kMachineOptionNames[0] || name == kMachineOptionNames[1]) {
            const char* v = take();
            if (machine_option_parse(name, v, o.machine) == MachineOptionParse::bad_value)
                usage_error(machine_option_refusal(name, v, text_language));
        } else if (name == "--khz") {
            const char* v = take();
            if (!parse_int(v, kCpuKhzMin, kCpuKhzMax, o.khz))
                usage_error(message_fields(
                    Msg::cli_bad_khz, {v, std::to_string(kCpuKhzMin), std::to_string(kCpuKhzMax)}));
        } else if (name == "--seconds") {
            const char* v = take();
            char* end = nullptr;
            const double s = std::strtod(v, &end);
            // strtod also reads "nan" and "inf". A NaN would pass both range comparisons, hence
            // the isfinite test.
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
        } else if (name == "--load-state") {
            o.load_state = take();
            if (!is_readable_file(o.load_state))
                failure(message_fields(Msg::cli_cannot_read, {"--load-state", o.load_state}));
        } else if (name == "--save-state") {
            o.save_state = take();
        } else if (name == "--printer") {
            o.printer_dir = take();
            if (!is_directory(o.printer_dir))
                usage_error(message_fields(Msg::cli_not_a_directory, {"--printer", o.printer_dir}));
        } else if (name == "--load-bas") {
            o.load_bas = take();
            if (!is_readable_file(o.load_bas))
                failure(message_fields(Msg::cli_cannot_read, {"--load-bas", o.load_bas}));
        } else if (name == "--run" || name == "--no-run") {
            flag();
            // The last of --run and --no-run wins.
            o.run_bas = name == "--run";
        } else if (name == "--save-bas") {
            o.save_bas = take();
        } else if (name == "--name") {
            o.k7_name = take();
        } else if (name == "--k7-to-wav" || name == "--wav-to-k7" || name == "--bas-to-k7" ||
                   name == "--k7-to-bas") {
            // The four conversions share one path: pair is the two-element array in `o` that
            // belongs to this name.
            const char** pair = name == "--k7-to-wav"   ? o.k7_to_wav
                                : name == "--wav-to-k7" ? o.wav_to_k7
                                : name == "--bas-to-k7" ? o.bas_to_k7
                                                        : o.k7_to_bas;
            pair[0] = take();
            if (i + 1 >= argc)
                usage_error(message_fields(Msg::cli_needs_two_files, {name}));
            // The second file is always the next argument, even when the first came after '=', as
            // in "--k7-to-wav=a.k7 b.wav".
            pair[1] = argv[++i];
            if (!is_readable_file(pair[0]))
                usage_error(message_fields(Msg::cli_cannot_read, {name, pair[0]}));
        } else if (name == "--trace") {
            o.trace = take();
        } else if (name == "--trace-count") {
            const char* v = take();
            int count = 0;
            if (!parse_int(v, 1, kTraceCountMax, count))
                usage_error(
                    message_fields(Msg::cli_bad_trace_count, {v, std::to_string(kTraceCountMax)}));
            o.trace_count = count;
        } else if (name == "--symbols") {
            o.symbols = take();
        } else if (name == "--script") {
            // The script takes every argument after its name as its own.
            o.script = take();
            // Leaves i at argc, which also ends the outer loop: the program's own options must
            // come before --script.
            for (++i; i < argc; ++i)
                o.script_args.emplace_back(argv[i]);
        } else if (name == "--baud") {
            const std::string v = take();
            if (v == "1200")
                o.baud = kBaud1200;
            else if (v == "2400")
                o.baud = kBaud2400;
            else
                usage_error(message_fields(Msg::cli_bad_baud, {v}));
        } else if (name[0] != '-' && o.open == nullptr && open_kind(argv[i]) != OpenKind::unknown) {
            // Only the first such word is taken; a second one, or one whose kind is unknown, falls
            // to the refusal below.
            o.open = argv[i];
            if (!is_readable_file(o.open))
                failure(message_fields(Msg::cli_cannot_read, {"FILE", o.open}));
        } else {
            usage_error(message_fields(Msg::cli_unknown_argument, {argv[i]}));
        }
    }
    // Each conversion given adds 1, so two different ones make 2 and are refused; the same one
    // repeated replaces its files and still counts once.
    if ((o.k7_to_wav[0] != nullptr) + (o.wav_to_k7[0] != nullptr) + (o.bas_to_k7[0] != nullptr) +
            (o.k7_to_bas[0] != nullptr) >
        1)
        usage_error(message_text(Msg::cli_one_conversion));
    if (o.trace != nullptr && o.script != nullptr)
        usage_error(message_text(Msg::cli_trace_not_with_script));
    // Zero can only be the default here, as the parsing above accepts nothing below 1.
    if (o.trace_count != 0 && o.trace == nullptr)
        usage_error(message_text(Msg::cli_trace_count_needs_trace));
    if (o.tape_write && o.tape == nullptr)
        usage_error(message_text(Msg::cli_tape_write_needs_tape));
    // The array must also hold the closing null: with 256 bytes, 255 characters fit and 256 do
    // not.
    if (o.type != nullptr && std::strlen(o.type) >= sizeof KeySim::text_path)
        usage_error(message_fields(Msg::cli_path_too_long, {"--type"}));
    if (o.open != nullptr && std::strlen(o.open) >= sizeof KeySim::text_path)
        usage_error(message_fields(Msg::cli_path_too_long, {"FILE"}));
    if (o.tape != nullptr && std::strlen(o.tape) >= sizeof TapeImage::path)
        usage_error(message_fields(Msg::cli_path_too_long, {"--tape"}));
    // Only a tape the machine may write on is created: a mistyped name is not a new tape.
    struct stat st {};
    if (o.tape != nullptr && !o.tape_write && stat(o.tape, &st) != 0)
        failure(message_fields(Msg::cli_no_such_tape, {"--tape", o.tape}));
    // Null because the only tape known at this point is the one from --tape.
    refuse_output_onto_input(o, nullptr);
    return o;
}

void refuse_output_onto_input(const Options& o, const char* tape_file)
{
    // Options not given stay in the tables as null paths, which match nothing. A conversion's two
    // files stand on opposite sides, so converting a file onto itself is caught even through a
    // link.
    const struct {
        const char* option;
        const char* path;
    } outputs[] = {{"--save-snapshot", o.save_snapshot},
                   {"--save-state", o.save_state},
                   {"--screenshot", o.screenshot},
                   {"--k7-to-wav", o.k7_to_wav[1]},
                   {"--wav-to-k7", o.wav_to_k7[1]}},
      inputs[] = {{"--tape", o.tape},
                  {"--tape", tape_file},
                  {"--load-snapshot", o.load_snapshot},
                  {"--load-state", o.load_state},
                  {"--type", o.type},
                  {"--k7-to-wav", o.k7_to_wav[0]},
                  {"--wav-to-k7", o.wav_to_k7[0]}};
    for (const auto& out : outputs)
        for (const auto& in : inputs)
            if (same_file(out.path, in.path))
                usage_error(
                    message_fields(Msg::cli_output_is_input, {out.option, out.path, in.option}));
}
