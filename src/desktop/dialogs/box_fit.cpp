#include "dialogs/box_fit.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>

namespace {

constexpr int kTitleRoom = 160; // the frame's icon and buttons beside a title, in pixels
constexpr int kTextRoom = 120;  // the box's icon and margins beside its text, in pixels
constexpr int kScreenMargin = 40;

} // namespace

void box_fit_text(QMessageBox& box)
{
    const QFontMetrics metrics(box.font());
    int width = metrics.horizontalAdvance(box.windowTitle()) + kTitleRoom;
    for (const QString& line : box.text().split('\n'))
        width = std::max(width, metrics.horizontalAdvance(line) + kTextRoom);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width() - kScreenMargin);
    // A QMessageBox sizes itself from its layout: a spacer as wide as needed is the one way to
    // widen it that survives its own resizing.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
}
