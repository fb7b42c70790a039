// The keyboard mapping dialog.
#include "dialogs/keymap_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <cstdint>
#include <cstring>

#include "devices/keyboard.h"
#include "devices/pc_key_names.h"
#include "dialogs/dialog_events.h"
#include "platform/host_key_names.h"
#include "platform/pc_keys_qt.h"
#include "platform/qt_text.h"
#include "text/messages.h"
#include "widgets/key_pictures.h"

namespace {

constexpr int kFirstKeyId = 400;      // button of key index i: 400 + i
constexpr int kFirstJoystickKey = 63; // key indexes 63-74: the two joysticks
constexpr int kPcCodeMask = 0x1FF;    // scan code and extended-key flag
constexpr int kDialogUnitsWide = 385;
constexpr int kDialogUnitsHigh = 155;
constexpr int kFontPixels = 11;        // the dialog font, about an 8-point sans serif
constexpr int kSmallestFontPixels = 8; // texts shrink down to this to fit their field

// Control numbers.
enum Control {
    id_ok = 1,
    id_cancel = 2,
    id_defaults = 4,
    id_scancode_label = 500,
    id_matrix_code = 501,
    id_pc_code = 502,
    id_pc_name = 503,
    id_help_line1 = 510,
    id_help_line2 = 511,
    id_keyboard_group = 520,
    id_joystick0_group = 530,
    id_joystick1_group = 540,
};

// Places of the key buttons by key index, in dialog units; width 0: no button (the second
// button of each joystick cannot be assigned here).
// clang-format off
constexpr KeyPlace kMappingKeyPlaces[kKeyCount] = {
    // y 17: CTRL, 1-0, DELTA
    {10, 17, 37}, {50, 17, 17}, {70, 17, 17}, {90, 17, 17}, {110, 17, 17}, {130, 17, 17},
    {150, 17, 17}, {170, 17, 17}, {190, 17, 17}, {210, 17, 17}, {230, 17, 17}, {250, 17, 37},
    // y 32: : ; ] .. , < PRT, then + - LIST
    {42, 32, 17}, {62, 32, 17}, {82, 32, 17}, {102, 32, 17}, {122, 32, 17}, {142, 32, 17},
    {162, 32, 17}, {230, 32, 17}, {250, 32, 17}, {270, 32, 17},
    // y 47: A-P, then the times and divide signs, RUN
    {10, 47, 17}, {30, 47, 17}, {50, 47, 17}, {70, 47, 17}, {90, 47, 17}, {110, 47, 17},
    {130, 47, 17}, {150, 47, 17}, {170, 47, 17}, {190, 47, 17}, {230, 47, 17}, {250, 47, 17},
    {270, 47, 17},
    // y 62: Q-L, M, then = EFF INS
    {22, 62, 17}, {42, 62, 17}, {62, 62, 17}, {82, 62, 17}, {102, 62, 17}, {122, 62, 17},
    {142, 62, 17}, {162, 62, 17}, {182, 62, 17}, {201, 62, 17}, {230, 62, 17}, {250, 62, 17},
    {270, 62, 17},
    // y 77: W-N, MINUSCULE, RET, then HAUT BAS
    {30, 77, 17}, {50, 77, 17}, {70, 77, 17}, {90, 77, 17}, {110, 77, 17}, {130, 77, 17},
    {150, 77, 17}, {182, 77, 37}, {250, 77, 17}, {270, 77, 17},
    // y 92: MAJ GAUCHE, ESPACE, MAJ DROITE, then GAUCHE DROITE
    {30, 92, 17}, {50, 92, 97}, {150, 92, 17}, {250, 92, 17}, {270, 92, 17},
    // joystick 0 (above): north, east, south, west, button 1, (button 2)
    {318, 13, 17}, {336, 26, 17}, {318, 39, 17}, {300, 26, 17}, {358, 39, 17}, {0, 0, 0},
    // joystick 1 (below)
    {318, 70, 17}, {336, 83, 17}, {318, 96, 17}, {300, 83, 17}, {358, 96, 17}, {0, 0, 0},
};
// clang-format on

// The picture each joystick entry shows, by position within its joystick: north HAUT, east
// DROITE, south BAS, west GAUCHE, button 1 DELTA.
constexpr int kJoystickPictures[6] = {56, 62, 57, 61, kDeltaKey, -1};

struct ControlText {
    int id;      // control number (0: the window title)
    int message; // its text
};

constexpr ControlText kControlTexts[] = {
    {0, 30},
    {id_scancode_label, 31},
    {id_help_line1, 32},
    {id_help_line2, 33},
    {id_keyboard_group, 34},
    {id_joystick0_group, 35},
    {id_joystick1_group, 36},
    {id_defaults, 37},
    {id_cancel, 38},
};

// The key names use only characters that Windows-1252 and Latin-1 share (the times and divide
// signs), so Latin-1 decodes them.
QByteArray key_name_utf8(int index)
{
    return QString::fromLatin1(kKeyNames[index]).toUtf8();
}

// Alt and the system keys, and anything pressed with them (Alt+F4, Alt+Tab), belong to the
// window manager: never assigned, whatever comes of them.
bool window_manager_key(const QKeyEvent& k)
{
    switch (k.key()) {
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Menu:
        return true;
    default:
        return (k.modifiers() & (Qt::AltModifier | Qt::MetaModifier)) != 0;
    }
}

// The keys the program itself answers (its shortcuts and the function keys), which the help
// line of the dialog asks not to use: refused with that line as a warning.
bool program_key(int key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return true;
    return key == Qt::Key_Pause || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

// The dialog opened or closed: the main window greys or enables the commands it shares with
// the keyboard simulation dialog.
void set_menu_commands_enabled(bool)
{
    emit dialog_events().dialog_commands_changed();
}

class KeymapDialog : public QDialog {
public:
    KeymapDialog(QWidget* parent, KeyMap& map);
    ~KeymapDialog() override;
    void set_texts();
    void show_key(int index);
    // No key shown selected, information fields empty.
    void clear_selection();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* add_label(int id, QRect place, Qt::Alignment align);
    QLineEdit* add_edit(int id, QRect place);
    QPushButton* add_button(int id, QRect place);
    void select(int index);
    void assign(unsigned code);
    void restore_defaults();
    void accept_map();
    QWidget* control(int id) const { return findChild<QWidget*>(QString::number(id)); }

    KeyButton* keys_[kKeyCount] = {}; // by key index; nullptr for the two button-2 entries
    QLineEdit* fields_[3];            // 501, 502, 503
    KeyMap& map_;                     // the key map edited
};

// The open dialog and the key chosen last, which stays chosen between openings.
struct KeymapDialogState {
    KeymapDialog* window = nullptr; // nullptr while closed
    int32_t selected = 0;           // key index chosen last
    bool selection_shown = false;   // `selected` is shown down and takes the next PC key
};

KeymapDialogState state;

KeymapDialog::KeymapDialog(QWidget* parent, KeyMap& map) : QDialog(parent), map_(map)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    QFont f = font();
    f.setPixelSize(kFontPixels);
    setFont(f);
    setFixedSize(dialog_rect(0, 0, kDialogUnitsWide, kDialogUnitsHigh).size());

    // The groups first, so that the key buttons lie over them.
    const struct {
        int id;
        QRect place;
    } groups[] = {
        {id_keyboard_group, dialog_rect(5, 3, 287, 110)},
        {id_joystick0_group, dialog_rect(295, 3, 85, 53)},
        {id_joystick1_group, dialog_rect(295, 60, 85, 53)},
    };
    for (const auto& g : groups) {
        auto* box = new QGroupBox(this);
        box->setObjectName(QString::number(g.id));
        box->setGeometry(g.place);
    }

    for (int i = 0; i < kKeyCount; ++i) {
        const KeyPlace& k = kMappingKeyPlaces[i];
        if (k.width == 0)
            continue;
        const int picture =
            i < kFirstJoystickKey ? i : kJoystickPictures[(i - kFirstJoystickKey) % 6];
        auto* b = new KeyButton(this, picture);
        b->setObjectName(QString::number(kFirstKeyId + i));
        b->setGeometry(dialog_rect(k.x, k.y, k.width, kKeyUnitsHigh));
        connect(b, &QAbstractButton::clicked, this, [this, i] { select(i); });
        keys_[i] = b;
    }

    add_label(id_help_line1, dialog_rect(5, 116, 370, 8), Qt::AlignLeft);
    add_label(id_help_line2, dialog_rect(5, 126, 370, 8), Qt::AlignLeft);
    add_label(id_scancode_label, dialog_rect(2, 141, 65, 8), Qt::AlignRight);
    add_label(0, dialog_rect(88, 141, 11, 8), Qt::AlignLeft)->setText(QStringLiteral("PC"));
    fields_[0] = add_edit(id_matrix_code, dialog_rect(70, 140, 13, 10));
    fields_[1] = add_edit(id_pc_code, dialog_rect(100, 140, 17, 10));
    fields_[2] = add_edit(id_pc_name, dialog_rect(120, 140, 95, 11));

    connect(add_button(id_defaults, dialog_rect(220, 140, 70, 11)), &QPushButton::clicked, this,
            [this] { restore_defaults(); });
    connect(add_button(id_cancel, dialog_rect(295, 140, 40, 11)), &QPushButton::clicked, this,
            [this] { close(); });
    QPushButton* ok = add_button(id_ok, dialog_rect(340, 140, 40, 11));
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { accept_map(); });
}

KeymapDialog::~KeymapDialog()
{
    if (state.window == this)
        state.window = nullptr;
}

QLabel* KeymapDialog::add_label(int id, QRect place, Qt::Alignment align)
{
    auto* l = new QLabel(this);
    if (id != 0)
        l->setObjectName(QString::number(id));
    l->setGeometry(place);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

QLineEdit* KeymapDialog::add_edit(int id, QRect place)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::number(id));
    e->setGeometry(place);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus); // every key typed here is for the mapping
    return e;
}

QPushButton* KeymapDialog::add_button(int id, QRect place)
{
    auto* b = new QPushButton(this);
    b->setObjectName(QString::number(id));
    b->setGeometry(place);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

void KeymapDialog::set_texts()
{
    for (const ControlText& c : kControlTexts) {
        const QString t = ui_text(c.message);
        if (c.id == 0) {
            setWindowTitle(t);
            continue;
        }
        QWidget* w = control(c.id);
        if (auto* box = qobject_cast<QGroupBox*>(w)) {
            box->setTitle(t);
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            b->setText(t);
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            // A long text takes a smaller font rather than losing its end.
            QFont lf = font();
            int pixels = kFontPixels;
            while (pixels > kSmallestFontPixels &&
                   QFontMetrics(lf).horizontalAdvance(t) > l->width())
                lf.setPixelSize(--pixels);
            l->setFont(lf);
            l->setText(t);
        }
    }
}

void KeymapDialog::show_key(int index)
{
    if (index < 0 || index >= kKeyCount) {
        for (QLineEdit* e : fields_)
            e->clear();
        return;
    }
    const int32_t code = map_.codes[index];
    fields_[0]->setText(QString::asprintf("%02x", kKeyMatrixCodes[index]));
    fields_[1]->setText(QString::asprintf("%03x", static_cast<unsigned>(code)));
    QString name;
    if (code == 0) {
        name = ui_text(Msg::keymap_not_emulated);
    } else if (const QString host = host_key_character(static_cast<unsigned>(code));
               !host.isEmpty() && (code & ~kPcCodeMask) == 0) {
        name = host; // the character the host's own layout has there
    } else if (const char* n = pc_key_name(static_cast<unsigned>(code));
               n != nullptr && (code & ~kPcCodeMask) == 0) {
        name = QString::fromUtf8(n);
    } else {
        name = ui_text(Msg::keymap_key_unknown);
    }
    fields_[2]->setText(name);
    fields_[2]->setCursorPosition(0);
}

bool KeymapDialog::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        e->accept(); // no shortcut takes a key meant for the mapping
        return true;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        // A held key repeats: only its first press assigns it (a repeat would at once ask
        // about the key it was just given to).
        if (k->isAutoRepeat() || window_manager_key(*k))
            return true;
        if (k->key() == Qt::Key_Escape) {
            close(); // as Cancel
            return true;
        }
        if (!state.selection_shown)
            return true;
        if (program_key(k->key())) {
            QMessageBox box(QMessageBox::Warning, ui_text(Msg::warning_caption),
                            ui_text(Msg::keymap_help_keys), QMessageBox::Ok, this);
            box.exec();
            return true;
        }
        assign(pc_key_code(*k));
        return true;
    }
    case QEvent::KeyRelease:
        return true;
    default:
        return QDialog::event(e);
    }
}

void KeymapDialog::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        clear_selection();
    QDialog::mousePressEvent(e);
}

void KeymapDialog::closeEvent(QCloseEvent* e)
{
    set_menu_commands_enabled(true);
    if (state.window == this)
        state.window = nullptr;
    e->accept();
}

void KeymapDialog::select(int index)
{
    if (KeyButton* previous = keys_[state.selected])
        previous->set_lit(false);
    keys_[index]->set_lit(true);
    state.selected = index;
    state.selection_shown = true;
    show_key(index);
    activateWindow();
    setFocus(Qt::MouseFocusReason);
}

void KeymapDialog::clear_selection()
{
    if (KeyButton* b = keys_[state.selected])
        b->set_lit(false);
    state.selection_shown = false;
    show_key(-1);
}

// The PC key `code` was pressed: it becomes the selected key's, once the key that has it
// (possibly the selected key itself) may give it up.
void KeymapDialog::assign(unsigned code)
{
    const int32_t pc = static_cast<int32_t>(code & kPcCodeMask);
    // Code 0 marks an unmapped entry: a key without a code would "take" it from one.
    if (!state.selection_shown || pc == 0)
        return;
    for (int i = 0; i < kKeyCount; ++i) {
        if (map_.codes[i] != pc)
            continue;
        const QByteArray name = key_name_utf8(i);
        QMessageBox box(
            QMessageBox::Warning, ui_text(Msg::warning_caption),
            QString::fromStdString(message_key_in_use(kKeyMatrixCodes[i], name.constData())),
            QMessageBox::Ok | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Ok);
        QPointer<KeymapDialog> alive(this);
        const bool ok = box.exec() == QMessageBox::Ok;
        if (!alive || !ok)
            return;
        map_.codes[i] = 0;
        break;
    }
    map_.codes[state.selected] = pc;
    show_key(state.selected);
}

void KeymapDialog::restore_defaults()
{
    std::memcpy(map_.codes, kDefaultKeyCodes, sizeof map_.codes);
    keymap_delete_file();
    clear_selection();
}

void KeymapDialog::accept_map()
{
    if (!keymap_is_default(map_))
        keymap_save(map_); // a file that cannot be written leaves the map in memory only
    close();
}

} // namespace

void keymap_dialog_open(QWidget* parent, KeyMap& map)
{
    if (state.window == nullptr) {
        state.window = new KeymapDialog(parent, map);
        state.window->show();
    } else {
        state.window->raise();
        state.window->activateWindow();
    }
    keymap_dialog_texts();
    state.window->setFocus(Qt::OtherFocusReason);
}

bool keymap_dialog_is_open()
{
    return state.window != nullptr;
}

void keymap_dialog_close()
{
    if (state.window != nullptr)
        state.window->close();
}

void keymap_dialog_texts()
{
    if (state.window == nullptr)
        return;
    set_menu_commands_enabled(false);
    state.window->set_texts();
    state.window->clear_selection();
}

QWidget* keymap_dialog_window()
{
    return state.window;
}
