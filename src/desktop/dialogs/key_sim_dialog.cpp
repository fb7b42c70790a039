// The keyboard simulation dialog.
#include "dialogs/key_sim_dialog.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>
#include <string>

#include "devices/key_sim.h"
#include "dialogs/dialog_events.h"
#include "dialogs/file_dialog.h"
#include "machine/machine.h"
#include "platform/qt_text.h"
#include "system/replay_input.h"
#include "system/scheduler.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "widgets/key_pictures.h"

namespace {

// Control numbers.
enum Control {
    id_file_text = 1,
    id_quit = 2,
    id_clipboard = 4,
    id_file_group = 750,
    id_browse = 751,
    id_path = 752,
    id_explanation = 753,
    id_every_key = 754,
    id_every_line = 755,
};

constexpr int kDialogUnitsWide = 345;
constexpr int kDialogUnitsHigh = 110;
constexpr int kFontPixels = 11;        // the dialog font, about an 8-point sans serif
constexpr int kSmallestFontPixels = 8; // the explanation shrinks down to this to fit
constexpr int32_t kBurstKey = 1;       // characters per step: refresh after every keystroke
constexpr int32_t kBurstLine = 256;    // refresh after every line
// One byte less than the array, kept for the terminating zero.
constexpr size_t kPathMax = sizeof(KeySim::text_path) - 1;

// Each control: its number, its place in dialog units and its text.
struct ControlPlace {
    int id;
    int x, y, width, height;
    // -1 for a control without a fixed text.
    int message; // text from the message table
};

// clang-format off
constexpr ControlPlace kControls[] = {
    {id_file_group, 7, 3, 331, 32, 121},
    {id_browse, 14, 15, 52, 13, 122},
    {id_path, 72, 15, 258, 13, -1},
    {id_explanation, 10, 38, 325, 32, 123},
    {id_every_key, 14, 71, 320, 10, 124},
    {id_every_line, 14, 81, 320, 10, 125},
    {id_quit, 7, 93, 56, 14, 127},
    {id_clipboard, 99, 93, 118, 14, 128},
    {id_file_text, 221, 93, 117, 14, 129},
};
// clang-format on

// Windows-1252 bytes 0x80-0x9F by the character they stand for (0: no character).
// clang-format off
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};
// clang-format on

// The Windows-1252 byte of code point c, or -1 when it has none.
int cp1252_byte(char32_t c)
{
    // In these two ranges the Windows-1252 byte equals the code point.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    // The index counts from byte 0x80: 0x2122 stands at index 25 and gives 0x99.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == c)
            return 0x80 + i;
    return -1;
}

// `path` cut to what KeySim.text_path holds, at a character boundary of its UTF-8 bytes.
std::string fit_path(std::string path)
{
    if (path.size() <= kPathMax)
        return path;
    // path[n] is the first byte to be dropped. If it is a UTF-8 continuation byte (10xxxxxx), the
    // cut would split a character, so it moves back to that character's first byte: a two-byte
    // character straddling the limit is dropped whole.
    size_t n = kPathMax;
    while (n > 0 && (static_cast<unsigned char>(path[n]) & 0xC0) == 0x80)
        --n;
    path.resize(n);
    return path;
}

// Clearing the whole array first leaves a terminating zero after the copy, since fit_path returns
// at most kPathMax bytes, and nothing remains of a longer earlier path.
void set_text_path(KeySim& typing, const std::string& path)
{
    const std::string fitted = fit_path(path);
    std::memset(typing.text_path, 0, sizeof typing.text_path);
    std::memcpy(typing.text_path, fitted.data(), fitted.size());
}

// Edits the typing settings of the machine directly: the path and the burst live in m_.key_sim,
// not in the dialog. The constructor and the destructor both announce the change through
// dialog_events(), and the destructor also stops the typing, so the machine must outlive the
// dialog.
class KeySimDialog : public QDialog {
public:
    KeySimDialog(QWidget* parent, Vg5000& m);
    ~KeySimDialog() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fit_explanation(QLabel* label);
    void fit_width(QWidget* w, const QString& t);
    void browse();
    void simulate_file();
    void simulate_clipboard();

    QLineEdit* path_;
    Vg5000& m_; // the machine typed on
};

// The one instance, set by its constructor and cleared by its destructor; null means closed.
KeySimDialog* open_dialog = nullptr;

KeySimDialog::KeySimDialog(QWidget* parent, Vg5000& m) : QDialog(parent), m_(m)
{
    setObjectName("tarvikkeybsimulation");
    // Closing must destroy the dialog, because it is the destructor that stops the typing.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont f = font();
    f.setPixelSize(kFontPixels);
    setFont(f);
    setFixedSize(dialog_rect(0, 0, kDialogUnitsWide, kDialogUnitsHigh).size());
    setWindowTitle(ui_text(Msg::typing_caption));

    QGroupBox* group = nullptr;
    for (const ControlPlace& c : kControls) {
        QWidget* w = nullptr;
        const QString t = c.message >= 0 ? ui_text(c.message) : QString();
        switch (c.id) {
        case id_file_group:
            w = group = new QGroupBox(t, this);
            break;
        case id_path:
            w = path_ = new QLineEdit(QString::fromUtf8(m_.key_sim.text_path), this);
            break;
        case id_explanation: {
            auto* label = new QLabel(this);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setText(t);
            w = label;
            break;
        }
        case id_every_key:
        case id_every_line:
            w = new QRadioButton(t, this);
            break;
        default: {
            auto* b = new QPushButton(t, this);
            b->setAutoDefault(false);
            w = b;
            break;
        }
        }
        // The control number becomes the object name, by which the findChild calls below find each
        // control again.
        w->setObjectName(QString::number(c.id));
        w->setGeometry(dialog_rect(c.x, c.y, c.width, c.height));
        // Comes after setGeometry, since fit_width measures the text against the button's final
        // width.
        if (qobject_cast<QPushButton*>(w))
            fit_width(w, t);
    }
    // The group box is a sibling of the controls drawn inside it, not their parent; at the bottom
    // of the stack it cannot cover them, whatever the order of the table.
    group->lower();
    // This limit counts characters while text_path counts UTF-8 bytes, so a path with accents can
    // pass it and still be too long; set_text_path makes the final cut.
    path_->setMaxLength(static_cast<int>(kPathMax));
    fit_explanation(findChild<QLabel*>(QString::number(id_explanation)));

    auto* every_key = findChild<QRadioButton*>(QString::number(id_every_key));
    auto* every_line = findChild<QRadioButton*>(QString::number(id_every_line));
    // Checked before the signals are connected, so the burst has to be set by hand on the next
    // line. Each opening starts again with a refresh per line.
    every_line->setChecked(true);
    m_.key_sim.burst = kBurstLine;
    // toggled fires for the button being switched off as well; only the one switched on sets the
    // burst.
    connect(every_key, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_.key_sim.burst = kBurstKey;
    });
    connect(every_line, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_.key_sim.burst = kBurstLine;
    });

    const auto button = [this](int id) { return findChild<QPushButton*>(QString::number(id)); };
    // Enter starts typing the file; the other buttons were made without auto-default, so they do
    // not take the key over.
    button(id_file_text)->setDefault(true);
    connect(button(id_browse), &QPushButton::clicked, this, [this] { browse(); });
    connect(button(id_file_text), &QPushButton::clicked, this, [this] { simulate_file(); });
    connect(button(id_clipboard), &QPushButton::clicked, this, [this] { simulate_clipboard(); });
    connect(button(id_quit), &QPushButton::clicked, this, [this] { close(); });

    // Set before the signal, although key_sim_dialog_open assigns it too: a receiver that asks
    // key_sim_dialog_is_open() during the signal must already get true.
    open_dialog = this;
    emit dialog_events().dialog_commands_changed();
}

// Closing, by Quit, Escape or the close box, ends the typing at once.
KeySimDialog::~KeySimDialog()
{
    key_sim_stop(m_.key_sim, m_.run_state, m_.machine);
    // Cleared before the signal for the same reason: receivers must see the dialog as closed.
    if (open_dialog == this)
        open_dialog = nullptr;
    emit dialog_events().dialog_commands_changed();
}

// The explanation takes a smaller font, when it must, rather than losing its last lines.
void KeySimDialog::fit_explanation(QLabel* label)
{
    QFont lf = font();
    for (int pixels = kFontPixels; pixels >= kSmallestFontPixels; --pixels) {
        lf.setPixelSize(pixels);
        // The height of 10000 is only room to measure in: the text wraps at the label's width and
        // the height it really needs is compared with the label's. If no size fits, the smallest
        // one stays.
        const QRect needed = QFontMetrics(lf).boundingRect(QRect(0, 0, label->width(), 10000),
                                                           Qt::TextWordWrap, label->text());
        if (needed.height() <= label->height())
            break;
    }
    label->setFont(lf);
}

// A button's text takes a smaller font, when it must, rather than losing its ends.
void KeySimDialog::fit_width(QWidget* w, const QString& t)
{
    constexpr int kButtonMargins = 10; // pixels of frame and padding around a button's text
    QFont bf = font();
    // Tries 11, 10 and 9 pixels and keeps the first that fits, or 9 when none does.
    for (int pixels = kFontPixels; pixels > kSmallestFontPixels; --pixels) {
        bf.setPixelSize(pixels);
        if (QFontMetrics(bf).horizontalAdvance(t) <= w->width() - kButtonMargins)
            break;
    }
    w->setFont(bf);
}

void KeySimDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void KeySimDialog::browse()
{
    // The current path is the chooser's starting point; cancelling leaves the stored path and the
    // field unchanged.
    std::string name = m_.key_sim.text_path;
    if (file_dialog(FileKind::text, name) != 0)
        return;
    set_text_path(m_.key_sim, name);
    // Shows the path as stored, which may have been cut, rather than as chosen.
    path_->setText(QString::fromUtf8(m_.key_sim.text_path));
}

void KeySimDialog::simulate_file()
{
    // A path typed by hand reaches the machine only here, when the typing is started.
    set_text_path(m_.key_sim, path_->text().toStdString());
    if (key_sim_from_file(m_.key_sim, m_.run_state) == KeySimFile::too_large) {
        // Reset before the warning, because the message box runs its own event loop and timers go
        // on firing while it is shown.
        m_.run_state.key_sim_state = KeySimState::none;
        QMessageBox::warning(this, QString::fromUtf8(message_text(Msg::warning_caption)),
                             QString::fromUtf8(message_text(Msg::typing_file_too_large)));
        return;
    }
    m_.run_state.key_sim_state = KeySimState::text_left;
}

void KeySimDialog::simulate_clipboard()
{
    key_sim_type_clipboard(m_);
}

} // namespace

// `m` is used only when a new dialog is made; an open one keeps its machine and is just brought to
// the front.
void key_sim_dialog_open(QWidget* parent, Vg5000& m)
{
    if (open_dialog == nullptr) {
        open_dialog = new KeySimDialog(parent, m);
        open_dialog->show();
    }
    open_dialog->raise();
    open_dialog->activateWindow();
}

bool key_sim_dialog_is_open()
{
    return open_dialog != nullptr;
}

// The deletion waits for the event loop, so key_sim_dialog_is_open() stays true until the
// destructor has run.
void key_sim_dialog_close()
{
    if (open_dialog)
        open_dialog->close();
}

QWidget* key_sim_dialog_window()
{
    return open_dialog;
}

// Works on whole code points, so a character outside the 16-bit range is one unit and not two
// halves. Characters without a Windows-1252 byte are left out: "A", the euro sign, an emoji and
// "B" give 0x41, 0x80, 0x42.
std::vector<uint8_t> key_sim_clipboard_bytes(const QString& text)
{
    std::vector<uint8_t> bytes;
    // A UTF-16 unit yields at most one byte, so this is always enough.
    bytes.reserve(static_cast<size_t>(text.size()));
    for (char32_t c : text.toUcs4()) {
        if (c == 0)
            break; // the text ends at its first NUL, as the system's text format does
        const int b = cp1252_byte(c);
        if (b >= 0)
            bytes.push_back(static_cast<uint8_t>(b));
    }
    return bytes;
}

void key_sim_type_clipboard(Vg5000& m)
{
    const std::vector<uint8_t> bytes =
        key_sim_clipboard_bytes(QGuiApplication::clipboard()->text());
    // The string carries raw Windows-1252 bytes, not UTF-8.
    input_text(m, std::string(bytes.begin(), bytes.end()));
}
