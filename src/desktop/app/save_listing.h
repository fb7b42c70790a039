// File > "Save BASIC listing…": the program in memory written as a text file, exactly as LIST
// shows it (accented letters in UTF-8). The entry is put into the File menu by itself, its
// label following the language each time the menu opens.
//
// Functions: add_save_listing_entry, ui_save_listing.
//
//   add_save_listing_entry(file_menu, action_before, window);
//   ui_save_listing(window);          // the chooser, then the file, then a notice or a box
#pragma once

class CommandWindow;
class QAction;
class QMenu;

// Adds the entry to `menu` before `before` (at the end when null).
QAction* add_save_listing_entry(QMenu* menu, QAction* before, CommandWindow& window);
// Asks for a file name and writes the program in memory there.
void ui_save_listing(CommandWindow& window);
