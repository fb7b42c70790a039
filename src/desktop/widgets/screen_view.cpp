/*
 * New pixels reach the screen in two stages: present compares the rows it is given with those last
 * presented and schedules a repaint, and paintEvent later scales the pending rows and draws them.
 * pending_rows_ carries the work between the two, set by present or a new layout and cleared once
 * painted. update_layout has to run before the maps are read, because a resize or a change of MAT
 * bit 7 makes them and the scaled copy stale.
 */
#include "widgets/screen_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <cstring>

#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"

namespace {

constexpr int kDisplayRows = 25;

// The display row (0-24) a buffer line belongs to: cell row r + 1, with the top border (cell
// row 0) in row 0 and the bottom border (cell row 26) in row 24.
int display_row_of_line(int line)
{
    const int row = line / kCellHeight - 1;
    return row < 0 ? 0 : row >= kDisplayRows ? kDisplayRows - 1 : row;
}

// First and last buffer lines of display row r.
int first_line_of_row(int row)
{
    return row == 0 ? 0 : (row + 1) * kCellHeight;
}
int last_line_of_row(int row)
{
    return row == kDisplayRows - 1 ? kScreenHeight - 1 : (row + 2) * kCellHeight - 1;
}

} // namespace

ScreenView::ScreenView(const ScreenBuffer& buffer, const Ef9345& chip, QWidget* parent)
    : QWidget(parent), buffer_(buffer), chip_(chip),
      image_(reinterpret_cast<const uchar*>(buffer.pixels), kScreenWidth, kScreenHeight,
             kScreenWidth * 4, QImage::Format_RGB32)
{
    // Qt does not clear the background of an opaque widget, so paintEvent has to fill the black
    // bars as well as the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(84, 68);
    // Buffer pixels are 0x00RRGGBB, so this filler equals none of them and a row counts as changed
    // the first time it is presented.
    shown_.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0xFFFFFFFFu);
}

QRect ScreenView::source_rect() const
{
    if (chip_.mat & 0x80)
        return QRect(0, 5, kScreenWidth, 135);
    return QRect(0, 0, kScreenWidth, kScreenHeight);
}

QRect ScreenView::picture_rect() const
{
    return QRect(place_.x, place_.y, place_.width, place_.height);
}

bool ScreenView::update_layout()
{
    const PictureRect place = picture_fit(width(), height(), integer_);
    const QRect source = source_rect();
    // The null test lets set_options force a rebuild by dropping scaled_, even when the rectangle
    // and the source stay the same.
    if (place.x == place_.x && place.y == place_.y && place.width == place_.width &&
        place.height == place_.height && source == source_ && !scaled_.isNull())
        return false;
    place_ = place;
    source_ = source;
    x_map_ = picture_source_map(place.width, source.x(), source.width());
    y_map_ = picture_source_map(place.height, source.y(), source.height());
    // A QImage of size zero is null and would defeat the early return above on every call, so an
    // empty area still gets one pixel.
    scaled_ = QImage(place.width > 0 ? place.width : 1, place.height > 0 ? place.height : 1,
                     QImage::Format_RGB32);
    pending_rows_ = kAllDisplayRows;
    return true;
}

void ScreenView::scale_pending_rows()
{
    if (pending_rows_ == 0 || smooth_)
        return;
    const int w = place_.width;
    for (int y = 0; y < place_.height; ++y) {
        const int line = y_map_[static_cast<size_t>(y)];
        if (!(pending_rows_ >> display_row_of_line(line) & 1u))
            continue;
        const uint32_t* src = buffer_.pixels + line * kScreenWidth;
        auto* dst = reinterpret_cast<uint32_t*>(scaled_.scanLine(y));
        const int* map = x_map_.data();
        for (int x = 0; x < w; ++x)
            dst[x] = src[map[x]];
    }
    pending_rows_ = 0;
}

QRect ScreenView::widget_rect_of_lines(int first, int last) const
{
    int top = -1, bottom = -1;
    for (int y = 0; y < place_.height; ++y) {
        const int line = y_map_[static_cast<size_t>(y)];
        if (line < first || line > last)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
    }
    if (top < 0)
        return QRect();
    return QRect(place_.x, place_.y + top, place_.width, bottom - top + 1);
}

uint32_t ScreenView::rows_that_differ(uint32_t rows)
{
    uint32_t differ = 0;
    for (int row = 0; row < kDisplayRows; ++row) {
        if (!(rows >> row & 1u))
            continue;
        const size_t first = static_cast<size_t>(first_line_of_row(row)) * kScreenWidth;
        const size_t count = static_cast<size_t>(last_line_of_row(row) + 1) * kScreenWidth - first;
        if (std::memcmp(shown_.data() + first, buffer_.pixels + first, count * 4) == 0)
            continue;
        // Noting the pixels here means a second call with the same buffer reports no change, so
        // the caller must act on the result.
        std::memcpy(shown_.data() + first, buffer_.pixels + first, count * 4);
        differ |= 1u << row;
    }
    return differ;
}

void ScreenView::present(uint32_t rows)
{
    rows &= kAllDisplayRows;
    if (held_) {
        held_rows_ |= rows;
        return;
    }
    rows = rows_that_differ(rows);
    if (rows == 0)
        return;
    // After a new layout the whole picture is pending, and the smooth filter draws from the buffer
    // directly, so both repaint the whole widget.
    if (update_layout() || smooth_) {
        update();
        return;
    }
    pending_rows_ |= rows;
    int first = 0;
    while (!(rows >> first & 1u))
        ++first;
    int last = kDisplayRows - 1;
    while (!(rows >> last & 1u))
        --last;
    update(widget_rect_of_lines(first_line_of_row(first), last_line_of_row(last)));
}

void ScreenView::hold_presentation(bool on)
{
    held_ = on;
    if (!on)
        flush();
}

void ScreenView::flush()
{
    const uint32_t rows = held_rows_;
    held_rows_ = 0;
    // The hold is lifted for this one call, since present would otherwise gather the rows again
    // instead of showing them.
    const bool was_held = held_;
    held_ = false;
    present(rows);
    held_ = was_held;
}

void ScreenView::set_options(bool integer_scaling, bool smooth)
{
    shown_.assign(shown_.size(), 0xFFFFFFFFu); // every row counts as changed once
    integer_ = integer_scaling;
    smooth_ = smooth;
    scaled_ = QImage(); // rebuilt at the next layout
    update_layout();
    update();
}

const QImage& ScreenView::scaled_picture()
{
    update_layout();
    scale_pending_rows();
    return scaled_;
}

void ScreenView::resizeEvent(QResizeEvent*)
{
    update_layout();
}

void ScreenView::paintEvent(QPaintEvent* event)
{
    ++paints_;
    QPainter painter(this);
    if (update_layout() && !event->rect().contains(picture_rect()))
        update(); // the picture moved: the rest of it follows in the next paint
    const QRect target = picture_rect();
    const QRegion bars = QRegion(event->rect()) - QRegion(target);
    for (const QRect& r : bars)
        painter.fillRect(r, Qt::black);
    if (smooth_) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image_, source_rect());
        pending_rows_ = 0;
        return;
    }
    scale_pending_rows();
    // The exposed part is in widget coordinates; subtracting the picture's corner gives the
    // matching part of scaled_. With the corner at (64, 30), widget point (64, 70) reads scaled_
    // at (0, 40).
    const QRect area = event->rect() & target;
    if (!area.isEmpty())
        painter.drawImage(area.topLeft(), scaled_, area.translated(-target.topLeft()));
}
