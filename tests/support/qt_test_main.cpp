// GoogleTest entry for the desktop tests: one QApplication for the whole run, on the offscreen
// platform unless another one is asked for, with SDL's sound going nowhere, and Qt's runtime
// folder (and that of the programs the tests start) in a temporary folder removed at the end
// instead of one Qt would leave in the temporary directory.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("SDL_AUDIODRIVER").isEmpty())
        qputenv("SDL_AUDIODRIVER", "dummy");
    QTemporaryDir runtime; // made for the owner only, as the runtime folder must be
    if (qgetenv("XDG_RUNTIME_DIR").isEmpty() && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    int status;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    return status;
}
