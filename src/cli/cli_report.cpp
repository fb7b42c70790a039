// What tarvik-cli says on its error output.
#include "cli_report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/messages.h"

// Sends the runner's messages to standard error and ends the program on a refusal. Refusals leave
// through exit, so the output check registered with atexit still runs and can turn status 2 into
// 1. Of the functions here only print_warning heeds this flag; callers of say test it themselves.
bool quiet_run = false;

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

void say(const std::string& line)
{
    std::fprintf(stderr, "tarvik-cli: %s\n", line.c_str());
}

std::string number(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void print_warning(void*, Msg message)
{
    if (!quiet_run)
        std::fprintf(stderr, "tarvik-cli: %s\n",
                     message_fields(Msg::cli_warning, {message_text(message)}).c_str());
}

void print_notice(void*, MsgWith message, const char* detail)
{
    say(message_with(message, detail != nullptr ? detail : ""));
}

std::string cannot_write(const char* option, const char* path)
{
    // Taken first, since building the message may change errno.
    const int error = errno;
    const std::string said = message_fields(Msg::cli_cannot_write, {option, path});
    return error != 0 ? said + ": " + std::strerror(error) : said;
}

void check_standard_output()
{
    // The flush catches text still buffered; ferror catches an earlier write that failed.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return;
    const int error = errno;
    say(message_fields(Msg::cli_stdout_failed, {std::strerror(error != 0 ? error : EIO)}));
    // exit must not be called again from an atexit handler; _Exit sets the status at once.
    std::_Exit(1);
}
