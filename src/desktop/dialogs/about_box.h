// The About box: version, a one-line description, where the installed README and licence are
// (when installed) and the licence terms, in the current language. Modal over its parent; it
// opens only from the Help menu.
//
//   about_show(main_window);
#pragma once

class QWidget;

void about_show(QWidget* parent);
