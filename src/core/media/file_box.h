// The box a file command ends with: the quick keys F11, F12 and F8 and the snapshot commands
// of the menu return what to show, and the front end shows it (title, text, an OK button).
//
// Functions: file_box_title, file_box_text.
//
//   FileBox box = snapshot_quick_save();
//   if (box.show) show_box(file_box_title(box), file_box_text(box));
//   // box.detail_alone: the text is box.detail itself (a file name)
#pragma once

#include <cstdint>
#include <string>

#include "text/message_id.h"

struct FileBox {
    int32_t show = 0;                // 1: show the box; 0: nothing to show (full screen, or
                                     // nothing happened)
    Msg title = Msg::snapshot_error; // the title
    Msg text = Msg::snapshot_error;  // the text, whose %s (if any) is detail
    bool detail_alone = true;        // the text is detail itself (a file name)
    std::string detail;              // a path: the file written, restored or refused
};

// A box showing `detail` (a file name) under `title`.
FileBox file_box_detail(Msg title, std::string detail);
// A box showing message `text` under `title`, detail filling its field when it has one.
FileBox file_box_message(Msg title, Msg text, std::string detail = {});
FileBox file_box_message(Msg title, MsgWith text, std::string detail);

// The title in the current language (UTF-8).
std::string file_box_title(const FileBox& box);
// The text in the current language (UTF-8).
std::string file_box_text(const FileBox& box);
