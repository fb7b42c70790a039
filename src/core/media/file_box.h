// The box a file command ends with: the quick keys F11, F12 and F8 and the snapshot commands
// of the menu return what to show, and the front end shows it (title, text, an OK button).
//
// Functions: file_box_title, file_box_text.
//
//   FileBox box = snapshot_quick_save();
//   if (box.show) show_box(file_box_title(box), file_box_text(box));
//   // box.text == -1: the text is box.detail itself (a file name)
#pragma once

#include <cstdint>
#include <string>

struct FileBox {
    int32_t show;          // 1: show the box; 0: nothing to show (full screen, or nothing happened)
    int32_t title;         // message number of the title
    int32_t text;          // message number of the text, whose %s (if any) is detail; -1: detail alone
    std::string detail;    // a path: the file written, restored or refused
};

// The title in the current language (UTF-8).
std::string file_box_title(const FileBox& box);
// The text in the current language (UTF-8).
std::string file_box_text(const FileBox& box);
