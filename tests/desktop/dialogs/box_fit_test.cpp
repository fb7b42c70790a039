// Message boxes wide enough for their title and their longest line: the warning box of the
// main window and the box of a long path, as they are shown.
#include "dialogs/box_fit.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QString>

#include <gtest/gtest.h>

#include "platform/qt_text.h"

namespace {

TEST(BoxFit, TitleAndLongestLineFitInTheBox)
{
    const QString path = QStringLiteral("/home/someone/.local/share/tarvik/roms/with/a/rather/"
                                        "long/path/that/a/narrow/box/would/break/vg5k11.bin");
    for (int language : {0, 1}) {
        text_language = language;
        const QString title = ui_text(Msg::warning_caption) + " - " + ui_text(Msg::rom_choose);
        QMessageBox box(QMessageBox::Warning, title, "Short.\n" + path, QMessageBox::Ok);
        box.show(); // a box takes its size as it is shown
        const int before = box.width();
        box.hide();
        box_fit_text(box);
        box.show();
        const QFontMetrics metrics(box.font());
        EXPECT_GE(box.width(), metrics.horizontalAdvance(title)) << language;
        EXPECT_GE(box.width(), metrics.horizontalAdvance(path)) << language;
        EXPECT_GT(box.width(), before) << language;
        box.hide();
    }
}

} // namespace
