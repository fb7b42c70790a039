// F12: a screenshot saved without a dialog as a PNG, to the first free tarvikNN.png in the
// pictures folder (tarvik100.png after tarvik99.png), with the processor stopped meanwhile.
//
// Functions: screenshot_quick_save.
//
//   FileBox box = screenshot_quick_save(m);
//   if (box.show) show_box(file_box_title(box), file_box_text(box));
//   // every name taken: box.text == MsgWith::screenshot_no_free_name with the folder,
//   // box.title == Msg::screenshot_error, nothing written
#pragma once

#include "media/file_box.h"

struct Vg5000;

// m's picture saved. The box: the name under Msg::screenshot_saved; when every name is taken,
// MsgWith::screenshot_no_free_name with the folder under Msg::screenshot_error; when the write
// fails, MsgWith::file_write_error with the name under Msg::screenshot_error. Nothing is shown
// in full screen.
FileBox screenshot_quick_save(Vg5000& m);
