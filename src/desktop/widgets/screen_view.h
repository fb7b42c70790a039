// The picture area of the main window: a machine's ScreenBuffer.pixels shown in the largest
// rectangle of the picture's shape that fits the widget (integer multiples of it by default),
// centred on black. While MAT bit 7 is set only buffer lines 5-139 are shown, stretched to the
// whole height.
//
// Presentation is cheap: the view keeps a copy of the picture already scaled to its rectangle
// and brings up to date only the rows the renderer drew again whose pixels differ from those
// shown (nearest-neighbour, through per-pixel maps), then paints that copy unscaled into the
// part of the widget that changed. A frame that changes nothing paints nothing.
// With the smooth filter on it paints the buffer through Qt's smooth scaling instead.
//
//   ScreenView* view = new ScreenView(m.screen, m.ef9345, parent);
//   view->present(rows);      // once per emulated frame with the rows drawn again
//   view->set_options(true, false);   // integer scaling, no smoothing
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "widgets/picture_fit.h"

struct Ef9345;
struct ScreenBuffer;

constexpr uint32_t kAllDisplayRows = (1u << 25) - 1; // display rows 0-24

class ScreenView : public QWidget {
    Q_OBJECT
public:
    // Shows `buffer`, the picture `chip` draws (its MAT register says which part); both are
    // kept by their owner for longer than the view.
    ScreenView(const ScreenBuffer& buffer, const Ef9345& chip, QWidget* parent);
    // A frame was drawn: bit r of `rows` marks display row r (0-24) as drawn again; 0 means
    // the picture is the one presented before. Schedules a repaint of the changed part,
    // unless presentation is held (then the rows wait for flush).
    void present(uint32_t rows = kAllDisplayRows);
    // While held, present only gathers rows; flush paints what was gathered.
    void hold_presentation(bool on);
    void flush();
    // Integer scaling and the smooth filter; the whole picture is drawn again.
    void set_options(bool integer_scaling, bool smooth);
    // The part of the buffer shown now, from MAT bit 7.
    QRect source_rect() const;
    // The image over ScreenBuffer.pixels (for tests and the window capture).
    const QImage& image() const { return image_; }
    // Where the picture is in the widget.
    QRect picture_rect() const;
    // The scaled copy as it is now (for tests), brought up to date first.
    const QImage& scaled_picture();
    // Paints counted since the view was made (for tests and benchmarks).
    int paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    // Rebuilds the rectangle, the maps and the scaled copy when the size or the shown part
    // changed; returns true when it did (everything is drawn again then).
    bool update_layout();
    // Copies the rows gathered so far into the scaled copy.
    void scale_pending_rows();
    // The rows of `rows` whose pixels differ from those presented last (and are now noted).
    uint32_t rows_that_differ(uint32_t rows);
    // The widget rectangle that shows buffer lines [first, last].
    QRect widget_rect_of_lines(int first, int last) const;

    const ScreenBuffer& buffer_; // the picture shown
    const Ef9345& chip_;         // the chip that draws it: MAT bit 7 chooses the lines shown
    QImage image_;               // wraps buffer_.pixels, 1008 x 270, 0x00RRGGBB
    QImage scaled_;              // the picture at its place's size
    PictureRect place_{0, 0, 0, 0};
    QRect source_;                // the buffer part the maps were built for
    std::vector<int> x_map_;      // buffer column of each column of scaled_
    std::vector<int> y_map_;      // buffer line of each line of scaled_
    std::vector<uint32_t> shown_; // the buffer's pixels as last presented (0xFFFFFFFF: never)
    uint32_t pending_rows_ = kAllDisplayRows; // rows drawn again and not yet scaled
    bool held_ = false;                       // present only gathers rows
    uint32_t held_rows_ = 0;                  // rows gathered while held
    bool integer_ = true;
    bool smooth_ = false;
    int paints_ = 0;
};
