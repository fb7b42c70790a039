// The tape unit's picture, painted with QPainter.
#include "widgets/tape_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "widgets/key_pictures.h"

namespace {

// Colours of the recorder.
const QColor kBodyTop(0x4a, 0x4d, 0x53);
const QColor kBodyBottom(0x2a, 0x2c, 0x30);
const QColor kBodyEdge(0x15, 0x16, 0x18);
const QColor kHighlight(0x78, 0x7c, 0x84);
const QColor kRecess(0x1b, 0x1c, 0x1f);
const QColor kGrilleHole(0x0c, 0x0c, 0x0d);
const QColor kSilver(0xc8, 0xcc, 0xd2);
const QColor kSilverDark(0x8a, 0x8f, 0x97);
const QColor kLegend(0xd8, 0xdb, 0xe0);
const QColor kRecordRed(0xd2, 0x2b, 0x2b);
const QColor kLampOn(0xff, 0x4a, 0x3a);
const QColor kCassetteShell(0x3c, 0x3a, 0x38);
const QColor kCassetteLabel(0xee, 0xe8, 0xd5);
// The fourth value is the opacity, 144 of 255, so the cassette shell still shows through the
// window.
const QColor kWindowTint(0x10, 0x14, 0x18, 0x90);
const QColor kKeyFace(0xb9, 0xbd, 0xc4);
const QColor kKeyShade(0x6e, 0x72, 0x79);
const QColor kMeterFace(0xf0, 0xe6, 0xc0);
const QColor kMeterInk(0x30, 0x2a, 0x20);

// The keys of the recorder's key row: left edge in pixels, legend; REC carries the
// write-enable box, REW and FF the "<<" and ">>" buttons.
struct DeckKey {
    int left;
    const char* legend;
    bool record; // marked with the red dot
};
// These edges are in pixels, while the controls lying on the keys are placed in dialog units, 200
// to 300 pixels across. The "<<" button at unit 80 starts at pixel 120, inside the REW key
// (112-147), so a key and its control have to be moved together.
constexpr DeckKey kDeckKeys[] = {
    {28, "REC", true},  {70, "PAUSE", false}, {112, "REW", false},
    {154, "FF", false}, {196, "PLAY", false}, {238, "STOP", false},
};
constexpr int kDeckKeyWidth = 36;
constexpr int kDeckKeyTop = 409;
constexpr int kDeckKeyHeight = 27;

// Turns a control's place from dialog units into picture pixels, so the wells drawn around it
// follow any change to kTapeControlPlaces.
QRect place(int id)
{
    const TapeControlPlace p = tape_control_place(id);
    return dialog_rect(p.x, p.y, p.width, p.height);
}

QFont legend_font(int pixels, bool bold)
{
    QFont f(QStringLiteral("Sans Serif"));
    // The size is in pixels, not points, because the legends have to fit fixed pixel boxes
    // whatever the screen's resolution.
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// A recessed panel: dark inside, a shadow above and a highlight below.
void recess(QPainter& p, const QRectF& r, qreal radius, const QColor& inside = kRecess)
{
    // Three rounded rectangles are laid over each other. The highlight starts level with the
    // panel's top but reaches 1.5 pixels below it, so the dark edge stays visible above and the
    // light one below. The frame lies outside r, and the painter is left with no pen and the
    // inside colour as brush, so callers set their own afterwards.
    p.setPen(Qt::NoPen);
    p.setBrush(kBodyEdge);
    p.drawRoundedRect(r.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1, radius + 1);
    p.setBrush(kHighlight);
    p.drawRoundedRect(r.adjusted(-1, 0, 1, 1.5), radius + 1, radius + 1);
    p.setBrush(inside);
    p.drawRoundedRect(r, radius, radius);
}

void paint_body(QPainter& p)
{
    // The half-pixel inset puts the centre line of the 1-pixel pen in the middle of the outermost
    // pixels, so the outline is neither cut off nor blurred along the straight sides.
    const QRectF body(0.5, 0.5, kTapePictureWidth - 1, kTapePictureHeight - 1);
    QLinearGradient shade(0, 0, 0, kTapePictureHeight);
    shade.setColorAt(0, kBodyTop);
    shade.setColorAt(1, kBodyBottom);
    p.setPen(QPen(kBodyEdge, 1));
    p.setBrush(shade);
    p.drawRoundedRect(body, 14, 14);
    p.setPen(QPen(kHighlight, 1));
    p.drawLine(QPointF(14, 2), QPointF(kTapePictureWidth - 14, 2));
}

// The loudspeaker: rows of holes behind a recessed panel, and the maker's plate beside it.
void paint_speaker(QPainter& p)
{
    const QRectF grille(18, 14, 168, 78);
    recess(p, grille, 6, QColor(0x24, 0x25, 0x29));
    p.setPen(Qt::NoPen);
    p.setBrush(kGrilleHole);
    for (int row = 0; row < 9; ++row) {
        const qreal y = grille.top() + 8 + row * 7.6;
        // Odd rows move by half of the 7-pixel pitch, which staggers the holes. Even rows run from
        // x 26 to 173 and odd rows from 29.5 to 176.5, clear of the panel's edge at 186.
        const qreal shift = (row % 2) * 3.5;
        for (qreal x = grille.left() + 8 + shift; x < grille.right() - 6; x += 7)
            p.drawEllipse(QPointF(x, y), 2.1, 2.1);
    }

    const QRectF plate(196, 14, 86, 78);
    recess(p, plate, 6, QColor(0x33, 0x35, 0x3a));
    p.setPen(kSilver);
    p.setFont(legend_font(19, true));
    p.drawText(plate.adjusted(0, 8, 0, -40), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("TARVIK"));
    p.setPen(kSilverDark);
    p.setFont(legend_font(9, false));
    p.drawText(plate.adjusted(0, 36, 0, -24), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("DATA RECORDER"));
    // The power lamp.
    const QPointF lamp(plate.center().x(), plate.bottom() - 12);
    // The gradient reaches a little beyond the lamp's radius of 4, so the rim is dark red without
    // quite reaching the last colour.
    QRadialGradient glow(lamp, 5);
    glow.setColorAt(0, QColor(0xff, 0xd0, 0xc0));
    glow.setColorAt(0.4, kLampOn);
    glow.setColorAt(1, QColor(0x60, 0x10, 0x10));
    p.setPen(QPen(kBodyEdge, 1));
    p.setBrush(glow);
    p.drawEllipse(lamp, 4, 4);
}

// The counter window, the two buttons beside it (to the start, to the end) and the window
// of the tape's kind.
void paint_counter(QPainter& p)
{
    const QRect counter = place(id_tape_counter);
    const QRect end = place(id_tape_end);
    // The strip's height follows the counter's, with 9 pixels to spare above and below, while its
    // sides are fixed to the picture's width.
    const QRectF strip(18, counter.top() - 9, kTapePictureWidth - 36, counter.height() + 18);
    recess(p, strip, 5, QColor(0x30, 0x32, 0x37));

    p.setPen(kLegend);
    p.setFont(legend_font(9, true));
    // The box ends 4 pixels left of the counter, so the right-aligned word stays next to it if the
    // counter is moved.
    p.drawText(
        QRectF(strip.left() + 6, strip.top(), counter.left() - strip.left() - 10, strip.height()),
        Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("COUNTER"));

    recess(p, QRectF(counter).adjusted(-3, -3, 3, 3), 3, Qt::black);
    // One well is drawn around the union of both buttons, so they look like a pair.
    recess(p, QRectF(place(id_tape_begin).united(end)).adjusted(-3, -3, 3, 3), 3, kBodyEdge);

    // The kind and speed of the tape mounted show at the right end of the strip.
    recess(p, QRectF(place(id_tape_kind)).adjusted(-3, -3, 3, 3), 3, QColor(0x22, 0x23, 0x27));
}

// The cassette bay: a lid frame, a cassette behind its window, whose label holds the file name
// and the list of recordings.
void paint_cassette(QPainter& p)
{
    const QRect name = place(id_tape_name);
    const QRect files = place(id_tape_files);
    // The lid is measured from the union of the two lists, and the shell and label follow from it
    // or from the same union, so moving a list moves the whole cassette.
    const QRectF lid = QRectF(name.united(files)).adjusted(-12, -10, 12, 12);
    recess(p, lid, 8, QColor(0x22, 0x23, 0x27));

    // The cassette shell and its label, which the two lists cover.
    const QRectF shell = lid.adjusted(5, 4, -5, -4);
    p.setPen(QPen(kBodyEdge, 1));
    p.setBrush(kCassetteShell);
    p.drawRoundedRect(shell, 6, 6);
    p.setBrush(kCassetteLabel);
    p.drawRoundedRect(QRectF(name.united(files)).adjusted(-3, -3, 3, 3), 3, 3);
    // Screws at the shell's corners.
    p.setBrush(kSilverDark);
    // The pen set for the shell is still active, so each screw gets a dark outline.
    for (QPointF s : {shell.topLeft() + QPointF(4, 4), shell.topRight() + QPointF(-4, 4),
                      shell.bottomLeft() + QPointF(4, -4), shell.bottomRight() + QPointF(-4, -4)})
        p.drawEllipse(s, 1.8, 1.8);

    // The smoked window of the lid over everything.
    p.setPen(Qt::NoPen);
    p.setBrush(kWindowTint);
    QPainterPath glass;
    glass.addRoundedRect(lid, 8, 8);
    // The label's shape is cut out of the glass so that the tint darkens only the shell around it.
    // This rectangle has to match the one used to draw the label above.
    QPainterPath label;
    label.addRoundedRect(QRectF(name.united(files)).adjusted(-3, -3, 3, 3), 3, 3);
    p.drawPath(glass.subtracted(label));
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawLine(lid.topLeft() + QPointF(10, 2), lid.topRight() + QPointF(-10, 2));
}

// The well of the load and unload buttons, with the eject sign between them.
void paint_eject_row(QPainter& p)
{
    const QRect load = place(id_tape_load);
    const QRect unload = place(id_tape_unload);
    const QRectF row = QRectF(load.united(unload)).adjusted(-8, -7, 8, 7);
    recess(p, row, 5, QColor(0x30, 0x32, 0x37));
    for (const QRect& r : {load, unload})
        recess(p, QRectF(r).adjusted(-2, -2, 2, 2), 3, kBodyEdge);

    // The sign is centred in the gap between the buttons; dividing by 2.0 keeps a half pixel that
    // integer division would drop.
    const qreal cx = (load.right() + unload.left()) / 2.0;
    const qreal cy = row.center().y();
    p.setPen(Qt::NoPen);
    p.setBrush(kSilver);
    QPainterPath triangle;
    // The triangle spans cy - 8 to cy + 1 and the bar cy + 4 to cy + 7, leaving a gap of 3 pixels
    // between them.
    triangle.moveTo(cx - 9, cy + 1);
    triangle.lineTo(cx + 9, cy + 1);
    triangle.lineTo(cx, cy - 8);
    triangle.closeSubpath();
    p.drawPath(triangle);
    p.drawRect(QRectF(cx - 9, cy + 4, 18, 3));
}

// The recording level meter and the microphone.
void paint_meter(QPainter& p)
{
    const QRectF meter(28, 346, 130, 48);
    recess(p, meter, 4, kMeterFace);
    // The pivot lies 18 pixels below the panel, at (93, 412), so only the upper part of the circle
    // of radius 52 falls on the meter's face, its top at y 360.
    const QPointF pivot(meter.center().x(), meter.bottom() + 18);
    p.setPen(QPen(kMeterInk, 1));
    p.setBrush(Qt::NoBrush);
    const QRectF arc(pivot.x() - 52, pivot.y() - 52, 104, 104);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this
    // runs from 45 to 135 degrees.
    p.drawArc(arc, 45 * 16, 90 * 16);
    for (int i = 0; i <= 10; ++i) {
        // The eleven marks go from 135 degrees on the left to 45 on the right in steps of 9. The
        // sine is negated because y grows downwards. Marks 0, 5 and 10 are longer and thicker, and
        // marks 8 to 10 are red.
        const double a = (135 - i * 9) * 3.14159265 / 180;
        const QPointF dir(std::cos(a), -std::sin(a));
        p.setPen(QPen(i >= 8 ? kRecordRed : kMeterInk, i % 5 == 0 ? 1.6 : 1));
        p.drawLine(pivot + dir * 52, pivot + dir * (i % 5 == 0 ? 44 : 47));
    }
    p.setPen(kMeterInk);
    p.setFont(legend_font(8, true));
    p.drawText(QRectF(meter.left(), meter.bottom() - 14, meter.width(), 12), Qt::AlignCenter,
               QStringLiteral("LEVEL"));
    p.setPen(QPen(kRecordRed, 1.4));
    // At 118 degrees the needle rests just before mark 2, which is at 117. It starts 30 pixels
    // from the pivot, at about y 385, because a line from the pivot itself would begin below the
    // panel.
    const double a = 118 * 3.14159265 / 180;
    p.drawLine(pivot + QPointF(std::cos(a), -std::sin(a)) * 30,
               pivot + QPointF(std::cos(a), -std::sin(a)) * 54);

    const QPointF mic(232, 370);
    // A corner radius of half the side turns the square panel into a circle.
    recess(p, QRectF(mic.x() - 24, mic.y() - 24, 48, 48), 24, QColor(0x24, 0x25, 0x29));
    p.setPen(Qt::NoPen);
    p.setBrush(kGrilleHole);
    // The limit of 10 rounds off the 7 x 7 grid: offset (3, 1) gives 10 and is kept, (3, 2) gives
    // 13 and is left out. The farthest hole is about 17.4 pixels from the centre, inside the
    // radius of 24.
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            if (dx * dx + dy * dy <= 10)
                p.drawEllipse(mic + QPointF(dx * 5.5, dy * 5.5), 1.6, 1.6);
    p.setPen(kSilverDark);
    p.setFont(legend_font(8, true));
    p.drawText(QRectF(mic.x() + 26, mic.y() - 6, 22, 12), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("MIC"));
}

// The row of piano keys along the bottom edge.
void paint_keys(QPainter& p)
{
    const QRectF well(22, kDeckKeyTop - 3, kTapePictureWidth - 44, kDeckKeyHeight + 5);
    recess(p, well, 3, kBodyEdge);
    p.setFont(legend_font(8, true));
    for (const DeckKey& k : kDeckKeys) {
        const QRectF key(k.left, kDeckKeyTop, kDeckKeyWidth, kDeckKeyHeight);
        QLinearGradient face(0, key.top(), 0, key.bottom());
        face.setColorAt(0, kKeyFace);
        face.setColorAt(1, kKeyShade);
        p.setPen(QPen(kBodyEdge, 1));
        p.setBrush(face);
        p.drawRoundedRect(key, 2, 2);
        // The pen is set again for each key because the outline and the red dot change it. The
        // legend stands above the well, at y 394 to 405, in a box 4 pixels wider than the key on
        // both sides.
        p.setPen(kLegend);
        p.drawText(QRectF(k.left - 4, kDeckKeyTop - 15, kDeckKeyWidth + 8, 11), Qt::AlignCenter,
                   QString::fromLatin1(k.legend));
        if (k.record) {
            p.setPen(Qt::NoPen);
            p.setBrush(kRecordRed);
            p.drawEllipse(QPointF(key.left() + 7, key.top() + 7), 3.5, 3.5);
        }
    }
}

QPixmap paint_recorder()
{
    QPixmap pm(kTapePictureWidth, kTapePictureHeight);
    // The pixmap starts with undefined contents; clearing it keeps the corners outside the rounded
    // body transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The body comes first because it covers the whole picture and would hide anything painted
    // before it.
    paint_body(p);
    paint_speaker(p);
    paint_counter(p);
    paint_cassette(p);
    paint_eject_row(p);
    paint_meter(p);
    paint_keys(p);
    return pm;
}

} // namespace

TapeControlPlace tape_control_place(int id)
{
    for (const TapeControlPlace& c : kTapeControlPlaces)
        if (c.id == id)
            return c;
    return TapeControlPlace{id, 0, 0, 0, 0};
}

const QPixmap& tape_picture()
{
    // The first call paints the picture, and it has to come after the application object is made,
    // since a QPixmap needs one. Later calls return the same pixmap, so the reference stays valid
    // until the program ends.
    static const QPixmap picture = paint_recorder();
    return picture;
}
