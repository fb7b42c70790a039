// The About box: version, a one-line description, where the installed README and licence are
// (when installed) and the licence terms, in the current language. Modal over its parent; it
// opens only from the Help menu.
//
//   about_show(main_window, m);   // m: the machine whose character ROM it says was found
#pragma once

class QWidget;
struct Vg5000;

void about_show(QWidget* parent, const Vg5000& m);
