// The picture area of the main window: ScreenBuffer.pixels shown through a QImage that wraps
// the buffer (no copy), stretched to the widget. While MAT bit 7 is set only buffer lines
// 5-139 are shown, stretched to the whole height.
//
//   ScreenView* view = new ScreenView(parent);
//   view->present();          // once per emulated frame: schedules a repaint
//   QRect r = ScreenView::source_rect();
#pragma once

#include <QImage>
#include <QWidget>

class ScreenView : public QWidget {
    Q_OBJECT
public:
    explicit ScreenView(QWidget* parent);
    // Schedules a repaint; Qt handles queued input before it paints.
    void present();
    // The part of the buffer shown now, from MAT bit 7.
    static QRect source_rect();
    // The image over ScreenBuffer.pixels (for tests and the window capture).
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    QImage image_;   // wraps ScreenBuffer.pixels, 1008 x 270, 0x00RRGGBB
};
