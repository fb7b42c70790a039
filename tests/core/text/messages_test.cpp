// The message table: texts in both languages, the titles and keys the design fixes, the unused
// slots, the language switch.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "system/settings_file.h"
#include "text/messages.h"

namespace {

// Checks the message table slot by slot and then through the functions that fill in its fields.
// Several tests fetch their text through this helper, which sets the global text_language, copies
// the message and puts the language back to 0, French. A value that text_language held before the
// call is therefore lost, so code that needs another language afterwards has to set it again. The
// tests share that global, and those that set it themselves also end with 0. fields() and
// valid_utf8() reduce a text to its format fields and to a yes or no on its encoding, so that
// whole languages can be compared without listing each text.
std::string text(int n, int language)
{
    text_language = language;
    // The copy is made while the requested language is still set, so the result no longer depends
    // on text_language once it is reset.
    std::string t = message_text(n);
    text_language = 0;
    return t;
}

std::string text(Msg id, int language)
{
    return text(static_cast<int>(id), language);
}

bool starts_with(const std::string& t, const std::string& prefix)
{
    return t.compare(0, prefix.size(), prefix) == 0;
}

// The last word of a text: the key a menu entry names ("Save screenshot...     F12").
std::string last_word(const std::string& t)
{
    const size_t space = t.find_last_of(" \n");
    return space == std::string::npos ? t : t.substr(space + 1);
}

// The texts the design fixes: the main window's title, the other windows' titles, the keys the
// menu entries name (those the main window answers to).
TEST(Messages, TitlesAndMenuKeysAreTheDesignsInBothLanguages)
{
    const Msg captions[] = {
        Msg::help_caption,    Msg::warning_caption,          Msg::fatal_error_caption,
        Msg::confirm_caption, Msg::settings_caption,         Msg::debugger_caption,
        Msg::typing_caption,  Msg::graphic_keyboard_caption, Msg::tape_unit_caption};
    const struct {
        Msg entry;
        const char* key;
    } keys[] = {
        {Msg::keyboard_mode_command, "F7"}, {Msg::menu_restore_snapshot, "F8"},
        {Msg::menu_debugger, "F9"},         {Msg::menu_save_snapshot, "F11"},
        {Msg::menu_save_screenshot, "F12"},
    };
    for (int language : {0, 1}) {
        const std::string title = text(Msg::window_title, language);
        EXPECT_TRUE(starts_with(title, "TARVIK %s - ")) << title;
        EXPECT_NE(title.find("VG5000\u00b5"), std::string::npos) << title;
        EXPECT_NE(title.find("Philips/Radiola/Schneider"), std::string::npos) << title;
        for (Msg caption : captions)
            EXPECT_TRUE(starts_with(text(caption, language), "TARVIK - "))
                << text(caption, language);
        for (const auto& k : keys)
            EXPECT_EQ(last_word(text(k.entry, language)), k.key) << text(k.entry, language);
    }
    // A key named at the end of any entry is the same in both languages.
    for (int n = 0; n < kMessageCount; ++n) {
        const std::string fr = last_word(text(n, 0)), en = last_word(text(n, 1));
        const bool key_fr = fr.size() >= 2 && fr[0] == 'F' && std::isdigit(uint8_t(fr[1]));
        const bool key_en = en.size() >= 2 && en[0] == 'F' && std::isdigit(uint8_t(en[1]));
        EXPECT_EQ(key_fr, key_en) << "message " << n;
        if (key_fr && key_en) {
            EXPECT_EQ(fr, en) << "message " << n;
        }
    }
}

TEST(Messages, FreeSlotsAreFreeInBothLanguages)
{
    int used = 0;
    for (int n = 0; n < kMessageCount; ++n) {
        const char* fr = message_table.texts[2 * n];
        const char* en = message_table.texts[2 * n + 1];
        ASSERT_NE(fr, nullptr) << n;
        ASSERT_NE(en, nullptr) << n;
        EXPECT_EQ(std::strcmp(fr, "?") == 0, std::strcmp(en, "?") == 0) << "message " << n;
        used += std::strcmp(fr, "?") != 0;
    }
    EXPECT_GE(used, 132); // the texts the program shows are all there
}

// Callers format a text with the same arguments in either language.
std::vector<std::string> fields(const std::string& t)
{
    std::vector<std::string> found;
    // Only %s and %02x are recorded, in order of appearance; any other use of % is passed over.
    // "%02xh (%s)" gives {"%02x", "%s"}.
    for (size_t i = t.find('%'); i != std::string::npos; i = t.find('%', i + 1))
        for (const char* f : {"%s", "%02x"})
            if (t.compare(i, std::strlen(f), f) == 0)
                found.push_back(f);
    return found;
}

// Every text is well-formed UTF-8.
bool valid_utf8(const std::string& t)
{
    for (size_t i = 0; i < t.size();) {
        unsigned char c = t[i];
        int extra = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
        if (extra < 0 || i + extra >= t.size())
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

TEST(Messages, LanguagesAgreeOnFieldsAndEncoding)
{
    for (int n = 0; n < kMessageCount; ++n) {
        std::string fr = text(n, 0), en = text(n, 1);
        // Order counts as well as number, because arguments are matched to fields by position.
        EXPECT_EQ(fields(fr), fields(en)) << "message " << n;
        EXPECT_TRUE(valid_utf8(fr)) << n;
        EXPECT_TRUE(valid_utf8(en)) << n;
    }
}

TEST(Messages, LanguageSwitchAndBadNumbers)
{
    text_language = 1;
    EXPECT_STREQ(message_text(48), "&File");
    text_language = 0;
    EXPECT_STREQ(message_text(48), "&Fichier");
    text_language = 7; // not a language: French
    EXPECT_STREQ(message_text(48), "&Fichier");
    text_language = 0;
    for (int n : {-1, kMessageCount, 100000})
        EXPECT_STREQ(message_text(n), "?") << n;
}

// Window titles begin with their first word, and no text speaks of another system's program.
TEST(Messages, NoTitleBeginsWithASpaceAndNoTextNamesWindows)
{
    for (int n = 0; n < kMessageCount; ++n)
        for (int language : {0, 1}) {
            const std::string t = text(n, language);
            // front() needs at least one character, which a free slot has in its "?".
            EXPECT_NE(t.front(), ' ') << "message " << n << " language " << language;
            EXPECT_EQ(t.find("Windows"), std::string::npos) << "message " << n;
            EXPECT_EQ(t.find("github"), std::string::npos) << "message " << n;
        }
}

TEST(Messages, LicenceIsThreeParagraphsInEachLanguage)
{
    for (int language : {0, 1}) {
        std::string t = text(6, language);
        // Two line breaks separate three paragraphs; a blank line between them or a break at the
        // end would raise the count.
        EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 2) << language;
        EXPECT_NE(t.find("GNU"), std::string::npos);
        EXPECT_NE(t.find("version 3"), std::string::npos);
    }
}

// Each entry of MsgWith holds exactly one text field in both languages, and the helpers fill
// the fields they are made for, whatever the values hold.
TEST(Messages, TypedHelpersFillTheFieldsTheirTextsHold)
{
    // clang-format off
    const MsgWith with[] = {
        MsgWith::window_title, MsgWith::about_version, MsgWith::snapshot_too_short,
        MsgWith::snapshot_out_of_range, MsgWith::snapshot_no_terminator,
        MsgWith::snapshot_tape_length, MsgWith::tape_write_back_question, MsgWith::rom_unusable,
        MsgWith::file_write_error, MsgWith::file_unreadable, MsgWith::snapshot_tape_unsaved,
        MsgWith::file_create_question, MsgWith::fast_forward_speed,
    };
    // clang-format on
    for (int language : {0, 1}) {
        text_language = language;
        for (MsgWith id : with) {
            const int n = static_cast<int>(id);
            EXPECT_EQ(fields(text(n, language)), std::vector<std::string>{"%s"}) << n;
            // The value contains a %s of its own, to show that inserted text is not read as a
            // format again.
            const std::string filled = message_with(id, "/tmp/100%s d.k7");
            EXPECT_NE(filled.find("/tmp/100%s d.k7"), std::string::npos) << n;
            // One field must remain: an unfilled template would leave its own %s, and a value
            // expanded again would lose the one it brought.
            EXPECT_EQ(fields(filled), std::vector<std::string>{"%s"}) << "only the value's own";
        }
        EXPECT_EQ(fields(text(static_cast<int>(Msg::rom_only_one), language)),
                  (std::vector<std::string>{"%s", "%s"}));
        EXPECT_EQ(fields(text(static_cast<int>(Msg::keymap_key_in_use), language)),
                  (std::vector<std::string>{"%02x", "%s"}));
        for (Msg counts : {Msg::typing_progress, Msg::typing_incomplete})
            EXPECT_EQ(fields(text(static_cast<int>(counts), language)),
                      (std::vector<std::string>{"%s", "%s"}));
    }
    // Set after the last call to text(), which would have put it back to 0; the helpers below are
    // checked against English texts.
    text_language = 1;
    // The first value ends in %s, which must stay literal and not take the path meant for the
    // second field.
    EXPECT_EQ(message_only_one_rom("Basic 1.1 %s", "roms/vg5k10.bin"),
              "Only one ROM image is usable: Basic 1.1 %s.\nroms/vg5k10.bin");
    // 0x2A through %02x gives lower-case "2a"; the h and the parentheses belong to the message.
    const std::string key = message_key_in_use(0x2A, "A");
    EXPECT_NE(key.find("2ah (A)"), std::string::npos) << key;
    EXPECT_EQ(message_count_of(Msg::typing_incomplete, 12, 13774),
              "Typing stopped: 12 of 13774 characters typed.");
    text_language = 0;
}

} // namespace
