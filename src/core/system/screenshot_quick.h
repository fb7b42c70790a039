// F12: a screenshot saved without a dialog to the first free tarvikNN.bmp in the start-up
// directory, with the processor stopped meanwhile.
//
// Functions: screenshot_quick_save.
//
//   FileBox box = screenshot_quick_save();
//   if (box.show) show_box(file_box_title(box), file_box_text(box));
//   // all 99 names taken: box.text == 133, box.title == 134, nothing written
#pragma once

#include "media/file_box.h"

// The box: the name under title 132; when all 99 exist, 133 under 134; when the write fails,
// 47 with the name under 134. Nothing is shown in full screen.
FileBox screenshot_quick_save();
