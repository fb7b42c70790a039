// The graphic keyboard window: the keyboard picture and its 63 key buttons.
#include "dialogs/graphic_keyboard.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <cstdint>

#include "devices/keyboard.h"
#include "platform/qt_text.h"
#include "system/key_wiring.h"
#include "system/replay_input.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "widgets/key_pictures.h"

namespace {

constexpr int kFirstButtonId = 200; // button of key index i: 200 + i
constexpr int kLeftShift = 58;      // MAJ GAUCHE
constexpr int kRightShift = 60;     // MAJ DROITE
constexpr int32_t kShownUp = -1;    // key_up values
constexpr int32_t kShownDown = 0;
constexpr int kHintHeight = 20; // the line under the picture that says how to hold a key

class GraphicKeyboard : public QDialog {
public:
    GraphicKeyboard(QWidget* parent, Vg5000& m);
    ~GraphicKeyboard() override;
    void start();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Keys typed while this window is active go nowhere: it is worked with the mouse only.
    // Escape closes it, as every dialog.
    void keyPressEvent(QKeyEvent* event) override
    {
        event->accept();
        if (event->key() == Qt::Key_Escape && !event->isAutoRepeat())
            close();
    }
    void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }

private:
    void press(int index);
    void click(int index);
    void release_held_keys();

    KeyButton* buttons_[kMatrixKeyCount];
    int32_t key_up_[kMatrixKeyCount]; // kShownUp while the key is shown up, kShownDown while down
    Vg5000& m_;                       // the machine whose keys it presses
};

GraphicKeyboard* open_window = nullptr; // the one instance, nullptr while closed

GraphicKeyboard::GraphicKeyboard(QWidget* parent, Vg5000& m) : QDialog(parent), m_(m)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kKeyboardPictureWidth, kKeyboardPictureHeight + kHintHeight);
    for (int i = 0; i < kMatrixKeyCount; ++i) {
        const KeyPlace& k = kGraphicKeyPlaces[i];
        auto* b = new KeyButton(this, i);
        b->setObjectName(QString::number(kFirstButtonId + i));
        b->setGeometry(dialog_rect(k.x, k.y, k.width, kKeyUnitsHigh));
        connect(b, &QAbstractButton::pressed, this, [this, i] { press(i); });
        connect(b, &QAbstractButton::clicked, this, [this, i] { click(i); });
        buttons_[i] = b;
        key_up_[i] = kShownUp;
    }
}

GraphicKeyboard::~GraphicKeyboard()
{
    if (open_window == this)
        open_window = nullptr;
}

void GraphicKeyboard::start()
{
    setWindowTitle(ui_text(Msg::graphic_keyboard_caption));
    for (int i = 0; i < kMatrixKeyCount; ++i) {
        key_up_[i] = kShownUp;
        buttons_[i]->set_lit(false);
    }
}

void GraphicKeyboard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(QRect(0, 0, kKeyboardPictureWidth, kKeyboardPictureHeight), keyboard_picture());
    p.drawText(QRect(0, kKeyboardPictureHeight, kKeyboardPictureWidth, kHintHeight),
               Qt::AlignCenter, ui_text(Msg::graphic_keyboard_hint));
}

void GraphicKeyboard::closeEvent(QCloseEvent* event)
{
    release_held_keys();
    if (open_window == this)
        open_window = nullptr;
    event->accept();
}

// The mouse button went down on the key (or came back over it while still held). A key that
// is already down is not pressed again, so DELTA raises one interrupt per press.
void GraphicKeyboard::press(int index)
{
    if (key_up_[index] == kShownDown)
        return;
    key_up_[index] = kShownDown;
    buttons_[index]->set_lit(true);
    input_key_event(m_, index, 0);
}

// The mouse button was released over the key.
void GraphicKeyboard::click(int index)
{
    key_up_[index] = kShownUp;
    buttons_[index]->set_lit(false);
    if (index == kLeftShift && key_up_[kRightShift] == kShownDown)
        return;
    if (index == kRightShift && key_up_[kLeftShift] == kShownDown)
        return;
    input_key_event(m_, index, 1);
}

// Closing the window would otherwise leave the keys it holds down with nothing to release them.
void GraphicKeyboard::release_held_keys()
{
    for (int i = 0; i < kMatrixKeyCount; ++i) {
        if (key_up_[i] == kShownDown) {
            key_up_[i] = kShownUp;
            input_key_event(m_, i, 1);
        }
    }
}

} // namespace

void graphic_keyboard_open(QWidget* parent, Vg5000& m)
{
    if (open_window != nullptr) {
        open_window->raise();
        open_window->activateWindow();
        return;
    }
    open_window = new GraphicKeyboard(parent, m);
    open_window->start();
    open_window->show();
}

bool graphic_keyboard_is_open()
{
    return open_window != nullptr;
}

void graphic_keyboard_close()
{
    if (open_window != nullptr)
        open_window->close();
}

QWidget* graphic_keyboard_window()
{
    return open_window;
}
