/*
 * Translates Qt key events in two independent ways: by place, to a PC key code, and by character,
 * to a VG5000 key combination. The first prefers the native scan code and falls back on a table of
 * Qt keys; the second tries a table of fixed keys, then CTRL with a letter or digit, then the text
 * of the event. A separate number identifies the host key, so that a release can be matched to its
 * press. Nothing is kept between calls.
 */
#include "platform/pc_keys_qt.h"

#include <QKeyEvent>

#include "devices/pc_keys.h"

namespace {

struct QtKeyCode {
    int key;       // Qt::Key
    unsigned code; // PC key code at that key's place on an AZERTY keyboard
};

// clang-format off
constexpr QtKeyCode kQtKeyCodes[] = {
    {Qt::Key_Escape, 0x001}, {Qt::Key_1, 0x002}, {Qt::Key_2, 0x003}, {Qt::Key_3, 0x004},
    {Qt::Key_4, 0x005}, {Qt::Key_5, 0x006}, {Qt::Key_6, 0x007}, {Qt::Key_7, 0x008},
    {Qt::Key_8, 0x009}, {Qt::Key_9, 0x00A}, {Qt::Key_0, 0x00B}, {Qt::Key_ParenRight, 0x00C},
    {Qt::Key_Equal, 0x00D}, {Qt::Key_Backspace, 0x00E}, {Qt::Key_Tab, 0x00F},
    {Qt::Key_A, 0x010}, {Qt::Key_Z, 0x011}, {Qt::Key_E, 0x012}, {Qt::Key_R, 0x013},
    {Qt::Key_T, 0x014}, {Qt::Key_Y, 0x015}, {Qt::Key_U, 0x016}, {Qt::Key_I, 0x017},
    {Qt::Key_O, 0x018}, {Qt::Key_P, 0x019}, {Qt::Key_AsciiCircum, 0x01A},
    {Qt::Key_Dollar, 0x01B}, {Qt::Key_Return, 0x01C}, {Qt::Key_Control, 0x01D},
    {Qt::Key_Q, 0x01E}, {Qt::Key_S, 0x01F}, {Qt::Key_D, 0x020}, {Qt::Key_F, 0x021},
    {Qt::Key_G, 0x022}, {Qt::Key_H, 0x023}, {Qt::Key_J, 0x024}, {Qt::Key_K, 0x025},
    {Qt::Key_L, 0x026}, {Qt::Key_M, 0x027}, {Qt::Key_Ugrave, 0x028}, {Qt::Key_Shift, 0x02A},
    {Qt::Key_Asterisk, 0x02B}, {Qt::Key_W, 0x02C}, {Qt::Key_X, 0x02D}, {Qt::Key_C, 0x02E},
    {Qt::Key_V, 0x02F}, {Qt::Key_B, 0x030}, {Qt::Key_N, 0x031}, {Qt::Key_Comma, 0x032},
    {Qt::Key_Semicolon, 0x033}, {Qt::Key_Colon, 0x034}, {Qt::Key_Exclam, 0x035},
    {Qt::Key_Space, 0x039}, {Qt::Key_CapsLock, 0x03A}, {Qt::Key_Less, 0x056},
    {Qt::Key_Enter, 0x11C}, {Qt::Key_Home, 0x147}, {Qt::Key_Up, 0x148},
    {Qt::Key_PageUp, 0x149}, {Qt::Key_Left, 0x14B}, {Qt::Key_Right, 0x14D},
    {Qt::Key_End, 0x14F}, {Qt::Key_Down, 0x150}, {Qt::Key_PageDown, 0x151},
    {Qt::Key_Insert, 0x152}, {Qt::Key_Delete, 0x153}, {Qt::Key_Plus, 0x04E},
    {Qt::Key_Slash, 0x135},
};
// clang-format on

// Keys without text in the characters mode, and the VG5000 key each one presses.
struct FixedKey {
    int key;   // Qt::Key
    int8_t vg; // key index
};

// clang-format off
constexpr FixedKey kFixedKeys[] = {
    {Qt::Key_Left, 61},   {Qt::Key_Right, 62},    {Qt::Key_Up, 56},     {Qt::Key_Down, 57},
    {Qt::Key_Return, 55}, {Qt::Key_Enter, 55},    {Qt::Key_Backspace, 46},
    {Qt::Key_Insert, 47}, {Qt::Key_Home, 21},     {Qt::Key_End, 18},    {Qt::Key_Tab, 34},
    {Qt::Key_Delete, 11}, // DELTA: with CTRL, the ROM stops the running program
};
// clang-format on

} // namespace

// No row of the table has code 0, so 0 can stand for an unknown key. Qt::Key_A, for example, gives
// 0x010.
unsigned pc_code_from_qt_key(int key)
{
    for (const QtKeyCode& k : kQtKeyCodes)
        if (k.key == key)
            return k.code;
    return 0;
}

unsigned pc_key_code(const QKeyEvent& event)
{
    const unsigned native = event.nativeScanCode();
#if defined(Q_OS_WIN)
    // Events made by software may carry no scan code; these go on to the Qt key.
    if (native != 0)
        return native & 0x1FF;
#elif defined(Q_OS_LINUX)
    // Scan codes here are evdev codes plus 8: 24 becomes evdev 16. The test also keeps the
    // unsigned subtraction from wrapping below 8.
    if (native >= 8)
        return pc_code_from_evdev(native - 8);
#endif
    return pc_code_from_qt_key(event.key());
}

// The order of the steps matters: Return, Backspace and Tab carry control characters as text, so
// the fixed keys are tried before the text is looked at.
bool vg_combination(const QKeyEvent& event, KeyCombination* out)
{
    const Qt::KeyboardModifiers m = event.modifiers();
    const int key = event.key();
    for (const FixedKey& f : kFixedKeys) {
        if (f.key == key) {
            *out = {f.vg, (m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0};
            return true;
        }
    }
    // With CTRL the host's text is a control character: the key's own letter or digit counts.
    if (m & Qt::ControlModifier) {
        // Stays 0 for a key that is neither letter nor digit, which is then refused. CTRL+C gives
        // 'c', whatever the event's text.
        int ch = 0;
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            ch = 'a' + (key - Qt::Key_A);
        else if (key >= Qt::Key_0 && key <= Qt::Key_9)
            ch = '0' + (key - Qt::Key_0);
        if (ch == 0 || !key_combination_for_code(static_cast<uint8_t>(ch), out))
            return false;
        // The lookup fills in the plain character's combination; SHIFT is cleared and CTRL added
        // afterwards, so CTRL+SHIFT+C gives the same result as CTRL+C.
        out->shift = false;
        out->ctrl = true;
        return true;
    }
    const QString text = event.text();
    // Empty for modifiers alone; text of several UTF-16 units is refused too, as only one
    // character can be looked up.
    if (text.size() != 1)
        return false;
    return key_combination_for_char(text.at(0).unicode(), out);
}

unsigned host_key_id(const QKeyEvent& event)
{
    if (event.nativeScanCode() != 0)
        return event.nativeScanCode();
    // The top bit keeps numbers made from Qt keys apart from scan codes: Qt::Key_A (0x41) gives
    // 0x80000041.
    return 0x80000000u | static_cast<unsigned>(event.key());
}
