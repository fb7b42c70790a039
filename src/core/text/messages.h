// The numbered texts of the program, each in French and English, and the current language.
// Every text the program shows comes from here, fetched by number when it is shown, so that a
// change of Settings.language reaches each text the next time it is built.
//
// Functions: message_text.
//
//   settings.language = 1;
//   const char* t = message_text(22);   // "End of tape. Please rewind."
//   std::printf(message_text(0), version_string());
#pragma once

constexpr int kMessageCount = 240;
constexpr int kLanguageCount = 2;    // 0 French, 1 English

struct MessageTable {
    // UTF-8 texts, entry 2 * n + language for message n; "?" in the slots nothing uses. A text
    // may hold line breaks and printf fields (%s, %02xh), which the caller fills.
    const char* texts[kMessageCount * kLanguageCount];
};

extern const MessageTable message_table;

// Message n (0-149) in Settings.language (any value other than 1 counts as French), UTF-8.
// Out-of-range numbers give "?".
const char* message_text(int n);
