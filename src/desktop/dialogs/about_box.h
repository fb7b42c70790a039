// The About box: version, a one-line description, the web page and the licence, in the
// current language. Modal over its parent.
//
//   about_show(main_window);
#pragma once

class QWidget;

void about_show(QWidget* parent);
