#include "platform/host_key_names.h"

#include <QGuiApplication>
#include <QKeySequence>

#include "devices/pc_keys.h"
#include "platform/pc_keys_qt.h"

#if defined(TARVIK_HAVE_X11)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace {

constexpr unsigned kEvdevCount = 256;   // Linux key numbers searched for a code's key
constexpr unsigned kXKeycodeOffset = 8; // X key codes are Linux key numbers plus 8

// The Qt key at the code's place on AZERTY, named by Qt.
QString azerty_name(unsigned code)
{
    for (int key = 0x20; key < 0x7F; ++key)
        if (pc_code_from_qt_key(key) == code)
            return QKeySequence(key).toString(QKeySequence::NativeText);
    for (int key = Qt::Key_Escape; key <= Qt::Key_Direction_R; ++key)
        if (pc_code_from_qt_key(key) == code)
            return QKeySequence(key).toString(QKeySequence::NativeText);
    return QString();
}

#if defined(TARVIK_HAVE_X11)
// The X server's label for the key of Linux number `evdev`: its first level's character in
// capitals; empty for keys without one.
QString x_name(unsigned evdev)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (display == nullptr)
        return QString();
    const KeySym sym =
        XkbKeycodeToKeysym(display, static_cast<KeyCode>(evdev + kXKeycodeOffset), 0, 0);
    if (sym == NoSymbol)
        return QString();
    // Latin-1 symbols are their characters; the other keys (Backspace, arrows) sit at the same
    // place on every layout and keep Qt's name.
    if (sym > 0x20 && sym <= 0xFF)
        return QString(QChar(static_cast<char16_t>(sym))).toUpper();
    return QString();
}
#endif

} // namespace

QString host_key_character(unsigned code)
{
    if (code == 0)
        return QString();
#if defined(TARVIK_HAVE_X11)
    for (unsigned evdev = 1; evdev < kEvdevCount; ++evdev)
        if (pc_code_from_evdev(evdev) == code)
            return x_name(evdev);
#endif
    return QString();
}

QString host_key_name(unsigned code)
{
    const QString character = host_key_character(code);
    return character.isEmpty() ? azerty_name(code) : character;
}
