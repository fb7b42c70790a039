// The numbered texts of the program, each in French and English, and the current language.
//
// Functions: message_text.
//
//   settings.language = 1;
//   const char* t = message_text(22);   // "End of tape. Please rewind."
//   std::printf(message_text(0), version_string());
#pragma once

constexpr int kMessageCount = 150;

// Message n (0-149) in Settings.language, UTF-8. Out-of-range numbers give "?".
const char* message_text(int n);
