// The message table: texts in both languages, the unused slots, the language switch.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "system/settings_file.h"
#include "text/messages.h"

namespace {

std::string text(int n, int language)
{
    text_language = language;
    std::string t = message_text(n);
    text_language = 0;
    return t;
}

TEST(Messages, SampleInBothLanguages)
{
    const struct {
        int n;
        const char* french;
        const char* english;
    } cases[] = {
        {0, "TARVIK %s - \u00c9mulateur du VG5000\u00b5 Philips/Radiola/Schneider",
         "TARVIK %s - Philips/Radiola/Schneider VG5000\u00b5 emulator"},
        {4, "Documentation et licence : %s", "Documentation and licence: %s"},
        {15, "Red\u00e9marrage n\u00e9cessaire - Voulez-vous continuer ?",
         "Restart needed - Do you want to continue?"},
        {16,
         "Si l'anomalie persiste, r\u00e9initialisez\nl'ordinateur \u00e9mul\u00e9 ou modifiez "
         "les\n"
         "options avant de cliquer sur OK",
         "If the warning keeps coming back,\nreset the emulated computer or change\nthe settings "
         "before clicking OK"},
        {22, "Fin de cassette. Rembobinage n\u00e9cessaire.", "End of tape. Please rewind."},
        {39,
         "Cette touche du PC est d\u00e9j\u00e0 utilis\u00e9e. Si vous r\u00e9pondez OK,\n"
         "la touche VG5000 de code %02xh (%s) ne sera plus \u00e9mul\u00e9e.",
         "This PC key is already in use. If you click OK, the VG5000 key\n"
         "with scancode %02xh (%s) will be no longer emulated."},
        {52, "Copier l'\u00e9cran...          F12", "Save screenshot...     F12"},
        {80, "Largeur", "Width"},
        {107, "Rafra\u00eechir", "Refresh"},
        {123,
         "Deux m\u00e9thodes de simulation du clavier sont possibles :\n"
         "- Copier un texte dans le presse-papier et cliquer sur \"Simuler avec le "
         "presse-papier\".\n"
         "- S\u00e9lectionner un fichier texte dans le cadre ci-dessus et cliquer sur "
         "\"Simuler avec le fichier texte\".",
         "There are two ways of simulating the keyboard:\n"
         "- Copy some text to the clipboard and click \"Simulate with the clipboard\".\n"
         "- Select a text file in the box above and click \"Simulate with the text file\"."},
        {130, "TARVIK - Clavier du VG5000", "TARVIK - VG5000 keyboard"},
        {140, "TARVIK - Magn\u00e9tophone", "TARVIK - Tape unit"},
        {29, "Snapshot refus\u00e9 : la longueur de la cassette ne correspond pas au fichier.\n%s",
         "Snapshot refused: the tape length does not match the file.\n%s"},
        {42,
         "Cette cassette vient d'un snapshot.\n\u00c9crire ses donn\u00e9es dans ce fichier ?\n%s",
         "This tape comes from a snapshot.\nWrite its bytes to this file?\n%s"},
        {47, "Erreur d'\u00e9criture du fichier :\n%s", "File write error:\n%s"},
        {7, "?", "?"},
        {149, "?", "?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.n, 0), c.french) << "message " << c.n;
        EXPECT_EQ(text(c.n, 1), c.english) << "message " << c.n;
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
            EXPECT_NE(t.front(), ' ') << "message " << n << " language " << language;
            EXPECT_EQ(t.find("Windows"), std::string::npos) << "message " << n;
            EXPECT_EQ(t.find("github"), std::string::npos) << "message " << n;
        }
}

TEST(Messages, LicenceIsThreeParagraphsInEachLanguage)
{
    for (int language : {0, 1}) {
        std::string t = text(6, language);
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
            const std::string filled = message_with(id, "/tmp/100%s d.k7");
            EXPECT_NE(filled.find("/tmp/100%s d.k7"), std::string::npos) << n;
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
    text_language = 1;
    EXPECT_EQ(message_only_one_rom("Basic 1.1 %s", "roms/vg5k10.bin"),
              "Only one ROM image is usable: Basic 1.1 %s.\nroms/vg5k10.bin");
    const std::string key = message_key_in_use(0x2A, "A");
    EXPECT_NE(key.find("2ah (A)"), std::string::npos) << key;
    EXPECT_EQ(message_count_of(Msg::typing_incomplete, 12, 13774),
              "Typing stopped: 12 of 13774 characters typed.");
    text_language = 0;
}

} // namespace
