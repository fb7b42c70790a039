// F12: a screenshot saved without a dialog as a PNG, to the first free tarvikNN.png in the
// pictures folder (tarvik100.png after tarvik99.png), with the processor stopped meanwhile.
//
// Functions: screenshot_quick_save.
//
//   FileBox box = screenshot_quick_save();
//   if (box.show) show_box(file_box_title(box), file_box_text(box));
//   // every name taken: box.text == 268 with the folder, box.title == 134, nothing written
#pragma once

#include "media/file_box.h"

// The box: the name under title 132; when every name is taken, 268 with the folder under 134;
// when the write fails, 47 with the name under 134. Nothing is shown in full screen.
FileBox screenshot_quick_save();
