// Each program's manual page describes the options its --help lists, and only those: an option
// added to one and forgotten in the other fails here.
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "support/test_machine.h"

namespace {

// What `program --help` prints on its standard output.
std::string help_of(const std::string& program)
{
    std::string out;
    if (std::FILE* p = ::popen((program + " --help 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// The option names (-h, --tape-wait) that `line` begins with, after its indentation: "  -h,
// --help   Show ..." gives both, "  --ram 16|32|48  RAM ..." gives --ram; a line of description
// gives none.
void leading_options(const std::string& line, std::set<std::string>& into)
{
    std::istringstream words(line);
    for (std::string word; words >> word;) {
        if (word.size() < 2 || word[0] != '-' ||
            !(std::isalnum(uint8_t(word[1])) || word[1] == '-'))
            return;
        size_t end = 1;
        while (end < word.size() && (std::isalnum(uint8_t(word[end])) || word[end] == '-'))
            ++end;
        into.insert(word.substr(0, end));
        if (word.back() != ',') // "-h, --help": a comma leads to the next name
            return;
    }
}

// The options of a --help text: those at the start of its lines.
std::set<std::string> help_options(const std::string& help)
{
    std::set<std::string> found;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        leading_options(line, found);
    return found;
}

// The options a manual page describes: the tags of its .TP paragraphs that are options, read
// without their font changes (\fB, \fR, .B, .BI, .BR) and with "\-" as "-".
std::set<std::string> manual_options(const std::string& page)
{
    std::set<std::string> found;
    std::istringstream lines(page);
    bool tag = false;
    for (std::string line; std::getline(lines, line);) {
        if (tag) {
            std::string plain;
            for (size_t i = 0; i < line.size(); ++i) {
                if (line.compare(i, 2, "\\-") == 0) {
                    plain += '-';
                    ++i;
                } else if (line.compare(i, 2, "\\f") == 0) {
                    i += 2; // the font letter
                } else if (line[i] != '"') {
                    plain += line[i];
                }
            }
            if (plain.rfind(".B", 0) == 0) // .B, .BI, .BR: the tag follows the macro
                plain = plain.substr(plain.find(' ') == std::string::npos ? plain.size()
                                                                          : plain.find(' '));
            // .BR \-h ", " \-\-help: the comma is set apart from the name before it.
            for (size_t at; (at = plain.find(" ,")) != std::string::npos;)
                plain.erase(at, 1);
            leading_options(plain, found);
        }
        tag = line.rfind(".TP", 0) == 0;
    }
    return found;
}

std::string joined(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& n : names)
        text += " " + n;
    return text;
}

void expect_same_options(const std::string& program, const std::string& page)
{
    const std::string help = help_of(program);
    ASSERT_FALSE(help.empty()) << program << " --help printed nothing";
    const std::set<std::string> listed = help_options(help);
    const std::set<std::string> described = manual_options(read_text(page));
    ASSERT_FALSE(described.empty()) << page << " describes no option";
    std::set<std::string> undescribed, unlisted;
    for (const std::string& n : listed)
        if (!described.count(n))
            undescribed.insert(n);
    for (const std::string& n : described)
        if (!listed.count(n))
            unlisted.insert(n);
    EXPECT_TRUE(undescribed.empty()) << page << " lacks" << joined(undescribed);
    EXPECT_TRUE(unlisted.empty()) << program << " --help lacks" << joined(unlisted);
}

TEST(ManualPages, ReaderOfHelpAndPagesFindsEveryOption)
{
    EXPECT_EQ(help_options("usage: x\n  --rom-dir DIR   look in DIR\n"
                           "                  unless --tape-write\n  -h, --help  this\n"),
              (std::set<std::string>{"--rom-dir", "-h", "--help"}));
    EXPECT_EQ(
        manual_options(".SH OPTIONS\n.TP\n.BI \\-\\-tape\\-wait \" S\"\nText \\-\\-seconds.\n"
                       ".TP\n.BR \\-h \", \" \\-\\-help\nPrint.\n.TP\n.I ~/.config\nA file.\n"),
        (std::set<std::string>{"--tape-wait", "-h", "--help"}));
}

TEST(ManualPages, TheRunnersPageDescribesItsOptions)
{
    expect_same_options(TARVIK_CLI, TARVIK_SOURCE_DIR "/resources/man/tarvik-cli.6");
}

TEST(ManualPages, TheDesktopProgramsPageDescribesItsOptions)
{
#ifdef TARVIK_PROGRAM
    expect_same_options(TARVIK_PROGRAM, TARVIK_SOURCE_DIR "/resources/man/tarvik.6");
#else
    GTEST_SKIP() << "built without the desktop program";
#endif
}

} // namespace
