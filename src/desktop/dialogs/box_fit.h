// A message box wide enough for its title and for its longest line: the window manager would
// otherwise cut a title longer than the box ("TARVIK… arning") and the box would break a long
// path in the middle of a word.
//
// Functions: box_fit_text.
//
//   QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
//   box_fit_text(box);   // before exec()
#pragma once

class QMessageBox;

// Widens `box` to its title (with room for the frame's buttons) and to its text's longest line,
// at most to the screen's width.
void box_fit_text(QMessageBox& box);
