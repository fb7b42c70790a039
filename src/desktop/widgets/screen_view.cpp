#include "widgets/screen_view.h"

#include <QPainter>

#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"

ScreenView::ScreenView(QWidget* parent)
    : QWidget(parent),
      image_(reinterpret_cast<const uchar*>(::screen.pixels), kScreenWidth, kScreenHeight,
             kScreenWidth * 4, QImage::Format_RGB32)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(84, 68);
}

void ScreenView::present()
{
    update();
}

QRect ScreenView::source_rect()
{
    if (ef9345.mat & 0x80)
        return QRect(0, 5, kScreenWidth, 135);
    return QRect(0, 0, kScreenWidth, kScreenHeight);
}

void ScreenView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(rect(), image_, source_rect());
}
