// The numbered texts of the program, each in French and English, and the current language.
// Every text the program shows comes from here, fetched by number when it is shown, so that a
// change of text_language reaches each text the next time it is built.
//
// Functions: message_text, message_with, message_fields, message_fields_in, message_only_one_rom,
// message_count_of, message_key_in_use.
//
//   text_language = 1;
//   const char* t = message_text(Msg::end_of_tape);            // "End of tape. Please rewind."
//   std::string title = message_with(MsgWith::window_title, version_string());
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "text/message_id.h"

constexpr int kMessageCount = 640;
constexpr int kLanguageCount = 2; // 0 French, 1 English

// The language every text is given in: 0 French, 1 English (any other value counts as French).
// The settings file keeps it; the front end sets it.
extern int32_t text_language;

struct MessageTable {
    // UTF-8 texts, entry 2 * n + language for message n; "?" in the slots nothing uses. A text
    // may hold line breaks and printf fields (%s, %02xh), which the caller fills.
    const char* texts[kMessageCount * kLanguageCount];
};

extern const MessageTable message_table;

// Message n (0-479) in text_language (any value other than 1 counts as French), UTF-8.
// Out-of-range numbers give "?". The number form serves tables that list slots (tests, the
// dialogs' label tables); code names its text.
const char* message_text(int n);
inline const char* message_text(Msg id)
{
    return message_text(static_cast<int>(id));
}

// The text of `id` with its field replaced by `field` (taken as it is: a % in it stays).
std::string message_with(MsgWith id, std::string_view field);
// "Only one ROM image is usable: <rom>.\n<detail>".
std::string message_only_one_rom(std::string_view rom, std::string_view detail);
// The text of `id` with its "%s" fields replaced, in order, by `fields` (taken as they are).
std::string message_fields(Msg id, std::initializer_list<std::string_view> fields);
// The same in `language` (0 French, 1 English) whatever text_language is: for the texts of a
// program whose other texts are in one language only (the desktop's command line).
std::string message_fields_in(int32_t language, Msg id,
                              std::initializer_list<std::string_view> fields);
// Msg::typing_progress or Msg::typing_incomplete: "... <done> of <total> characters ...".
std::string message_count_of(Msg id, int64_t done, int64_t total);
// "This PC key is already in use. ... scancode <code, two hex digits>h (<name>) ...".
std::string message_key_in_use(int scancode, std::string_view name);
