// The key pictures and the keyboard picture, painted with QPainter on first use.
#include "widgets/key_pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <array>

// clang-format off
const KeyPlace kGraphicKeyPlaces[kMatrixKeyCount] = {
    // y 16: CTRL, 1-0, DELTA
    {20, 16, 46}, {78, 16, 17}, {107, 16, 17}, {136, 16, 17}, {165, 16, 17}, {194, 16, 17},
    {222, 16, 17}, {251, 16, 17}, {280, 16, 17}, {309, 16, 17}, {338, 16, 17}, {394, 16, 46},
    // y 40: : ; ] .. , < PRT, then + - LIST
    {64, 40, 17}, {93, 40, 17}, {122, 40, 17}, {151, 40, 17}, {180, 40, 17}, {208, 40, 17},
    {237, 40, 17}, {364, 40, 17}, {393, 40, 17}, {422, 40, 17},
    // y 64: A-P, then the times and divide signs, RUN
    {21, 64, 17}, {50, 64, 17}, {78, 64, 17}, {107, 64, 17}, {136, 64, 17}, {165, 64, 17},
    {194, 64, 17}, {222, 64, 17}, {251, 64, 17}, {280, 64, 17}, {365, 64, 17}, {394, 64, 17},
    {423, 64, 17},
    // y 88: Q-M, then = EFF INS
    {35, 88, 17}, {64, 88, 17}, {93, 88, 17}, {122, 88, 17}, {151, 88, 17}, {180, 88, 17},
    {208, 88, 17}, {237, 88, 17}, {266, 88, 17}, {295, 88, 17}, {365, 88, 17}, {394, 88, 17},
    {423, 88, 17},
    // y 112: W-N, MINUSCULE, RET, then HAUT BAS
    {50, 112, 17}, {78, 112, 17}, {107, 112, 17}, {136, 112, 17}, {165, 112, 17},
    {194, 112, 17}, {222, 112, 17}, {280, 112, 46}, {394, 112, 17}, {423, 112, 17},
    // y 136: MAJ GAUCHE, ESPACE, MAJ DROITE, then GAUCHE DROITE
    {50, 136, 17}, {93, 136, 104}, {222, 136, 17}, {394, 136, 17}, {423, 136, 17},
};
// clang-format on

namespace {

constexpr int kKeyWidth = 26;       // pixels, most keys
constexpr int kWideKeyWidth = 70;   // CTRL, DELTA, RET
constexpr int kSpaceKeyWidth = 156; // ESPACE
constexpr int kKeyCtrl = 0;
constexpr int kKeyRet = 55;
constexpr int kKeySpace = 59;
constexpr int kKeyUp = 56;
constexpr int kKeyDown = 57;
constexpr int kKeyLeft = 61;
constexpr int kKeyRight = 62;

enum class KeyColour { dark, orange, red };

struct KeyLook {
    const char* legend; // UTF-8; empty for the space bar and the arrows (drawn)
    KeyColour colour;
};

// What each key carries, by key index.
// clang-format off
constexpr KeyLook kKeyLooks[kMatrixKeyCount] = {
    {"CTRL", KeyColour::red}, {"1", KeyColour::dark}, {"2", KeyColour::dark},
    {"3", KeyColour::dark}, {"4", KeyColour::dark}, {"5", KeyColour::dark},
    {"6", KeyColour::dark}, {"7", KeyColour::dark}, {"8", KeyColour::dark},
    {"9", KeyColour::dark}, {"0", KeyColour::dark}, {"DELTA", KeyColour::red},
    {":", KeyColour::dark}, {";", KeyColour::dark}, {"]", KeyColour::dark},
    {"..", KeyColour::dark}, {",", KeyColour::dark}, {"<", KeyColour::dark},
    {"PRT", KeyColour::orange}, {"+", KeyColour::dark}, {"-", KeyColour::dark},
    {"LIST", KeyColour::orange}, {"A", KeyColour::dark}, {"Z", KeyColour::dark},
    {"E", KeyColour::dark}, {"R", KeyColour::dark}, {"T", KeyColour::dark},
    {"Y", KeyColour::dark}, {"U", KeyColour::dark}, {"I", KeyColour::dark},
    {"O", KeyColour::dark}, {"P", KeyColour::dark}, {"\u00D7", KeyColour::dark},
    {"\u00F7", KeyColour::dark}, {"RUN", KeyColour::orange}, {"Q", KeyColour::dark},
    {"S", KeyColour::dark}, {"D", KeyColour::dark}, {"F", KeyColour::dark},
    {"G", KeyColour::dark}, {"H", KeyColour::dark}, {"J", KeyColour::dark},
    {"K", KeyColour::dark}, {"L", KeyColour::dark}, {"M", KeyColour::dark},
    {"=", KeyColour::dark}, {"EFF", KeyColour::orange}, {"INS", KeyColour::orange},
    {"W", KeyColour::dark}, {"X", KeyColour::dark}, {"C", KeyColour::dark},
    {"V", KeyColour::dark}, {"B", KeyColour::dark}, {"N", KeyColour::dark},
    {"MIN", KeyColour::dark}, {"RET", KeyColour::red}, {"", KeyColour::dark},
    {"", KeyColour::dark}, {"MAJ", KeyColour::dark}, {"", KeyColour::dark},
    {"MAJ", KeyColour::dark}, {"", KeyColour::dark}, {"", KeyColour::dark},
};
// clang-format on

// Face colours of the three kinds of key, and what is drawn around and on them.
const QColor kFaceColours[3] = {QColor(0x3C, 0x3C, 0x42), QColor(0xE0, 0x7A, 0x1F),
                                QColor(0xC4, 0x2E, 0x26)};
const QColor kWellColour(0x0C, 0x0C, 0x0E);       // around a key, the keyboard's holes
const QColor kLegendColour(0xF4, 0xF4, 0xF0);     // legend of a key that is up
const QColor kDownLegendColour(0xFF, 0xD2, 0x6E); // legend of a dark key held down
const QColor kDownRimColour(0xFF, 0xC0, 0x40);    // rim that marks a key held down
const QColor kCaseTop(0x2A, 0x2A, 0x2E);          // the keyboard's case, top to bottom
const QColor kCaseBottom(0x14, 0x14, 0x16);
const QColor kStripeColours[2] = {QColor(0xE0, 0x7A, 0x1F), QColor(0xC4, 0x2E, 0x26)};

QFont legend_font(int pixels)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setBold(true);
    f.setPixelSize(pixels);
    return f;
}

// The largest legend font (at most `pixels`) in which `text` fits `width`.
QFont fitted_font(const QString& text, int pixels, int width)
{
    QFont f = legend_font(pixels);
    while (pixels > 6 && QFontMetrics(f).horizontalAdvance(text) > width)
        f = legend_font(--pixels);
    return f;
}

// An arrow pointing up, drawn in `face` and turned by `degrees` clockwise.
void draw_arrow(QPainter& p, const QRectF& face, qreal degrees, const QColor& colour)
{
    p.save();
    p.translate(face.center());
    p.rotate(degrees);
    QPainterPath arrow;
    arrow.moveTo(0, -6);
    arrow.lineTo(5, -1);
    arrow.lineTo(1.6, -1);
    arrow.lineTo(1.6, 6);
    arrow.lineTo(-1.6, 6);
    arrow.lineTo(-1.6, -1);
    arrow.lineTo(-5, -1);
    arrow.closeSubpath();
    p.fillPath(arrow, colour);
    p.restore();
}

QPixmap paint_key(int index, bool down)
{
    const int w = key_picture_width(index);
    const int h = kKeyPictureHeight;
    const KeyLook& look = kKeyLooks[index];
    QPixmap pm(w, h);
    pm.fill(kWellColour);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);

    QColor face = kFaceColours[static_cast<int>(look.colour)];
    if (down)
        face = face.darker(125);
    const QColor side = face.darker(180);

    // The key's sides, then its top face: raised towards the top, pressed two pixels lower.
    const QRectF body(1, 0.5, w - 2, h - 1.5);
    QPainterPath body_path;
    body_path.addRoundedRect(body, 3, 3);
    p.fillPath(body_path, side);
    if (down) {
        p.setPen(QPen(kDownRimColour, 1));
        p.drawPath(body_path);
    }
    const QRectF top(3, down ? 3 : 1.5, w - 6, h - 6);
    QLinearGradient shade(top.topLeft(), top.bottomLeft());
    shade.setColorAt(0, face.lighter(118));
    shade.setColorAt(1, face);
    QPainterPath top_path;
    top_path.addRoundedRect(top, 2, 2);
    p.fillPath(top_path, shade);

    const QColor ink = (down && look.colour == KeyColour::dark) ? kDownLegendColour : kLegendColour;
    switch (index) {
    case kKeyUp:
        draw_arrow(p, top, 0, ink);
        break;
    case kKeyRight:
        draw_arrow(p, top, 90, ink);
        break;
    case kKeyDown:
        draw_arrow(p, top, 180, ink);
        break;
    case kKeyLeft:
        draw_arrow(p, top, 270, ink);
        break;
    default: {
        const QString text = QString::fromUtf8(look.legend);
        if (text.isEmpty())
            break;
        const int start = text.size() == 1 ? 12 : 9;
        p.setFont(fitted_font(text, start, static_cast<int>(top.width()) - 2));
        p.setPen(ink);
        p.drawText(top, Qt::AlignCenter, text);
        break;
    }
    }
    return pm;
}

QPixmap paint_keyboard()
{
    QPixmap pm(kKeyboardPictureWidth, kKeyboardPictureHeight);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, kKeyboardPictureHeight);
    shade.setColorAt(0, kCaseTop);
    shade.setColorAt(1, kCaseBottom);
    p.fillRect(pm.rect(), shade);
    p.setPen(QPen(kCaseTop.lighter(160), 1));
    p.drawRect(QRectF(0.5, 0.5, kKeyboardPictureWidth - 1, kKeyboardPictureHeight - 1));

    // Two coloured lines along the top edge.
    for (int i = 0; i < 2; ++i)
        p.fillRect(QRect(24, 8 + 5 * i, kKeyboardPictureWidth - 48, 3), kStripeColours[i]);

    // Each key in its hole, where the graphic keyboard's button lies.
    for (int i = 0; i < kMatrixKeyCount; ++i) {
        const KeyPlace& k = kGraphicKeyPlaces[i];
        const QRect r = dialog_rect(k.x, k.y, k.width, kKeyUnitsHigh);
        QPainterPath hole;
        hole.addRoundedRect(QRectF(r.adjusted(-2, -2, 2, 2)), 4, 4);
        p.fillPath(hole, kWellColour);
        p.drawPixmap(r, key_picture(i, false));
    }

    // The machine's name in the free space of the bottom row.
    QFont f = legend_font(18);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(kStripeColours[0]);
    p.drawText(dialog_rect(250, 132, 130, 20), Qt::AlignCenter, QStringLiteral("VG 5000 \u00B5"));
    return pm;
}

} // namespace

int key_picture_width(int index)
{
    if (index == kKeySpace)
        return kSpaceKeyWidth;
    if (index == kKeyCtrl || index == kDeltaKey || index == kKeyRet)
        return kWideKeyWidth;
    return kKeyWidth;
}

const QPixmap& key_picture(int index, bool down)
{
    static std::array<QPixmap, 2 * kMatrixKeyCount> pictures; // up 0-62, then down
    static const QPixmap none;
    if (index < 0 || index >= kMatrixKeyCount)
        return none;
    QPixmap& pm = pictures[index + (down ? kMatrixKeyCount : 0)];
    if (pm.isNull())
        pm = paint_key(index, down);
    return pm;
}

const QPixmap& keyboard_picture()
{
    static const QPixmap picture = paint_keyboard();
    return picture;
}

QRect dialog_rect(int x, int y, int width, int height)
{
    // x * 3 / 2 and y * 13 / 8, rounded to the nearest pixel.
    const auto px = [](int u) { return (u * 3 + 1) / 2; };
    const auto py = [](int u) { return (u * 13 + 4) / 8; };
    const int left = px(x);
    const int top = py(y);
    return QRect(left, top, px(x + width) - left, py(y + height) - top);
}

KeyButton::KeyButton(QWidget* parent, int picture) : QAbstractButton(parent), picture_(picture)
{
    setFocusPolicy(Qt::NoFocus);
}

void KeyButton::set_lit(bool lit)
{
    if (lit_ != lit) {
        lit_ = lit;
        update();
    }
}

void KeyButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), key_picture(picture_, lit_ || isDown()));
}
