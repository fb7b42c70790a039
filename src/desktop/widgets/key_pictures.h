// The pictures of the VG5000 keyboard: one picture per key, up and down (21 pixels high; 26
// wide, 70 for CTRL, DELTA and RET, 156 for ESPACE), and the picture of the whole keyboard
// (694 x 270) with its keys where the graphic keyboard's buttons lie. All are painted once, on
// first use, and kept for the program's life. Dark keys with light legends, the command keys
// in orange and CTRL, DELTA and RET in red, as on the machine.
//
// Also the geometry both keyboard windows share: dialog units to pixels, the places of the
// graphic keyboard's keys, and the button that shows a key picture.
//
// Functions: key_picture, key_picture_width, keyboard_picture, dialog_rect.
//
//   const QPixmap& up = key_picture(22, false);     // the A key, 26 x 21
//   auto* b = new KeyButton(parent, 22);             // a button drawn with it
//   b->setGeometry(dialog_rect(21, 64, 17, 13));     // placed in dialog units
#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QRect>

#include "devices/keyboard.h"

constexpr int kKeyPictureHeight = 21;      // pixels, every key picture
constexpr int kKeyboardPictureWidth = 694; // the whole keyboard, pixels
constexpr int kKeyboardPictureHeight = 270;
constexpr int kKeyUnitsWide = 17; // a key button, dialog units, unless widened
constexpr int kKeyUnitsHigh = 13;

// Where one key button lies, in dialog units; its height is kKeyUnitsHigh.
struct KeyPlace {
    int x;     // left edge
    int y;     // top edge
    int width; // kKeyUnitsWide, or wider for CTRL, DELTA, RET and ESPACE
};

// The graphic keyboard's 63 key buttons, by key index.
extern const KeyPlace kGraphicKeyPlaces[kMatrixKeyCount];

// Width in pixels of the picture of key index (0-62).
int key_picture_width(int index);
// The picture of key index (0-62), up or down; an index outside 0-62 gives an empty pixmap.
const QPixmap& key_picture(int index, bool down);
// The whole keyboard, 694 x 270.
const QPixmap& keyboard_picture();

// A rectangle given in dialog units, in pixels: x units are 1.5 pixels, y units 1.625 pixels
// (the metrics of an 8-point dialog font). Edges are rounded, so that touching rectangles
// still touch.
QRect dialog_rect(int x, int y, int width, int height);

// A button drawn with the picture of one key, stretched over it: the key-down picture while
// the mouse holds it or while it is lit, the key-up picture otherwise. It never takes the
// keyboard focus.
class KeyButton : public QAbstractButton {
public:
    KeyButton(QWidget* parent, int picture);
    // Shown down even when the mouse does not hold it.
    void set_lit(bool lit);
    bool lit() const { return lit_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int picture_;      // key index whose pictures it shows
    bool lit_ = false; // shown down
};
