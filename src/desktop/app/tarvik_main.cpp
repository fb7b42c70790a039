// The desktop program. It takes no arguments: everything it needs comes from its settings
// file, its key file and the ROM images.
#include <QApplication>

#include "app/main_window.h"
#include "app/ui_actions.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("tarvik");

    MainWindow window;
    if (!ui_startup(window))
        return 1;
    return app.exec();
}
