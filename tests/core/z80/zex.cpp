// zex FILE.com: runs a CP/M instruction exerciser (zexdoc.com, which masks flag bits 5 and
// 3, or zexall.com, which checks every flag bit) on the processor, printing its output as it
// comes, then a final report named after the file. Exits 0 only when all 67 groups printed
// OK; exits 77 (test skipped) when the file is missing outside CI.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "core/z80/cpm_shim.h"

namespace {

constexpr int kGroups = 67;
// A whole run takes about 46.7 billion cycles; a core stuck in a loop stops at twice that.
constexpr uint64_t kCycleLimit = 100'000'000'000ULL;

bool in_ci()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0' && std::strcmp(ci, "0") != 0 &&
           std::strcmp(ci, "false") != 0;
}

struct Tally {
    int ok = 0;     // group lines ending in OK
    int errors = 0; // group lines reporting ERROR
};

Tally count_groups(const std::string& text)
{
    Tally t;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.find("ERROR") != std::string::npos)
            ++t.errors;
        else if (line.size() >= 2 && line.compare(line.size() - 2, 2, "OK") == 0)
            ++t.ok;
        start = end + 1;
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zex FILE.com\n");
        return 2;
    }
    const char* path = argv[1];
    // The report's name: the file's name without its directory and extension.
    std::string name = path;
    name = name.substr(name.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    struct stat st {};
    if (stat(path, &st) != 0) {
        if (in_ci()) {
            std::fprintf(stderr, "%s: %s is missing\n", name.c_str(), path);
            return 1;
        }
        std::printf("%s: %s is missing, skipped\n", name.c_str(), path);
        return 77;
    }

    static CpmCpu z{};
    std::string error;
    if (!cpm_load(z, path, error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 1;
    }
    cpm.echo = true;
    const auto start = std::chrono::steady_clock::now();
    const uint64_t cycles = cpm_run(z, kCycleLimit);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fflush(stdout);

    const Tally t = count_groups(cpm.output);
    const bool complete = cpm.output.find("Tests complete") != std::string::npos;
    std::printf("\n%s: %d of %d groups OK, %d in error%s; %" PRIu64
                " cycles in %.1f s (%.0f emulated MHz)\n",
                name.c_str(), t.ok, kGroups, t.errors, cpm.finished ? "" : ", run did not finish",
                cycles, seconds, seconds > 0 ? double(cycles) / seconds / 1e6 : 0.0);
    return (t.ok == kGroups && t.errors == 0 && complete && cpm.finished) ? 0 : 1;
}
