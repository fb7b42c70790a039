// The tape unit dialog.
#include "dialogs/tape_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <string>

#include "app/preferences.h"
#include "dialogs/dialog_events.h"
#include "media/sound_file.h"
#include "media/tape.h"
#include "media/tape_convert.h"
#include "media/tape_recordings.h"
#include "media/wav_tape.h"
#include "platform/qt_text.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "widgets/key_pictures.h"
#include "widgets/tape_picture.h"

namespace {

constexpr int kFontPixels = 11;        // the dialog font, about an 8-point sans serif
constexpr int kCounterFontPixels = 10; // the counter's digits
constexpr int32_t kMoveStep = 512;     // bytes moved by "<<" and ">>"
constexpr double kSoundMoveStep = 5.0; // seconds moved by "<<" and ">>" on a sound tape
constexpr int kLevelBarWidth = 20;     // characters of the level bar at full level
constexpr int kSoundInfoLines = 2;     // a sound tape's position and level, above its recordings
constexpr int kKindFontPixels = 10;    // the kind and speed of the tape
const QColor kKindColour(0xc8, 0xcc, 0xd2);

// The fixed texts of the moving buttons.
struct ButtonText {
    int id;
    const char* text;
};
constexpr ButtonText kMoveButtons[] = {
    {id_tape_begin, "|<"},
    {id_tape_end, ">|"},
    {id_tape_back, "<<"},
    {id_tape_forward, ">>"},
};

class TapeDialog : public QDialog {
public:
    TapeDialog(QWidget* parent, Vg5000& m);
    ~TapeDialog() override;
    void show_counter();
    void show_files();
    void show_protection();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QListWidget* add_list(int id);
    QPushButton* add_button(int id);
    void command(int id);
    void play_from(QListWidgetItem* item);
    void sound_info(QStringList& lines) const;
    void write_as_wav();

    QAction* write_wav_; // context menu: the mounted K7 written as the ROM's sound
    QListWidget* counter_;
    QListWidget* name_;
    QListWidget* files_; // a sound tape's two lines of position and level, then the recordings
    QLabel* kind_;       // the kind and speed of the tape
    QCheckBox* write_enable_;
    Vg5000& m_; // the machine whose tape unit it shows
};

TapeDialog* open_dialog = nullptr;

QRect place(int id)
{
    const TapeControlPlace p = tape_control_place(id);
    return dialog_rect(p.x, p.y, p.width, p.height);
}

// A modified tape whose file could not be rewritten stays in the unit: Msg::file_write_error names
// it.
void report_write_failure(const char* path)
{
    QMessageBox box(QMessageBox::Warning, ui_text(Msg::warning_caption),
                    QString::fromStdString(message_with(MsgWith::file_write_error, path)),
                    QMessageBox::Ok, open_dialog);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

TapeDialog::TapeDialog(QWidget* parent, Vg5000& m) : QDialog(parent), m_(m)
{
    setObjectName("tarvikcassette");
    setAttribute(Qt::WA_DeleteOnClose);
    QFont f = font();
    f.setPixelSize(kFontPixels);
    setFont(f);
    setFixedSize(dialog_rect(0, 0, kTapeDialogUnitsWide, kTapeDialogUnitsHigh).size());
    setWindowTitle(ui_text(Msg::tape_unit_caption));

    counter_ = add_list(id_tape_counter);
    // Four digits in a 22-unit window: a smaller font, and cut rather than elided.
    QFont digits = font();
    digits.setPixelSize(kCounterFontPixels);
    counter_->setFont(digits);
    counter_->setTextElideMode(Qt::ElideNone);
    name_ = add_list(id_tape_name);
    files_ = add_list(id_tape_files);
    files_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The recordings in columns; a click on one moves the tape to it.
    QFont columns = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    columns.setPixelSize(kFontPixels);
    files_->setFont(columns);
    files_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(files_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { play_from(item); });

    kind_ = new QLabel(this);
    kind_->setObjectName(QString::number(id_tape_kind));
    kind_->setGeometry(place(id_tape_kind));
    kind_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont kind_font = font();
    kind_font.setPixelSize(kKindFontPixels);
    kind_->setFont(kind_font);
    QPalette kind_colours = kind_->palette();
    kind_colours.setColor(QPalette::WindowText, kKindColour);
    kind_->setPalette(kind_colours);

    add_button(id_tape_load)->setText(ui_text(Msg::tape_load_button));
    add_button(id_tape_unload)->setText(ui_text(Msg::tape_unload_button));
    for (const ButtonText& b : kMoveButtons) {
        QPushButton* button = add_button(b.id);
        button->setText(QString::fromLatin1(b.text));
        button->setStyleSheet(QStringLiteral("padding: 0px"));
    }

    write_enable_ = new QCheckBox(this);
    write_enable_->setObjectName(QString::number(id_tape_write_enable));
    write_enable_->setGeometry(place(id_tape_write_enable));
    write_enable_->setFocusPolicy(Qt::NoFocus);
    connect(write_enable_, &QCheckBox::clicked, this, [this] { command(id_tape_write_enable); });

    write_wav_ = new QAction(ui_text(Msg::tape_write_wav), this);
    connect(write_wav_, &QAction::triggered, this, [this] { write_as_wav(); });
    addAction(write_wav_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    files_->setContextMenuPolicy(Qt::NoContextMenu); // the dialog's menu shows over the list too

    open_dialog = this;
    show_counter();
    show_files();
    show_protection();
}

TapeDialog::~TapeDialog()
{
    if (open_dialog == this)
        open_dialog = nullptr;
}

// A one-column list that shows lines and takes no selection and no focus.
QListWidget* TapeDialog::add_list(int id)
{
    auto* l = new QListWidget(this);
    l->setObjectName(QString::number(id));
    l->setGeometry(place(id));
    l->setSelectionMode(QAbstractItemView::NoSelection);
    l->setFocusPolicy(Qt::NoFocus);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setFrameShape(QFrame::Box);
    l->setLineWidth(1);
    l->setTextElideMode(Qt::ElideRight);
    l->setStyleSheet(
        QStringLiteral("QListWidget { padding: 0px; } QListWidget::item { padding: 0px 1px; }"));
    return l;
}

QPushButton* TapeDialog::add_button(int id)
{
    auto* b = new QPushButton(this);
    b->setObjectName(QString::number(id));
    b->setGeometry(place(id));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, id] { command(id); });
    return b;
}

void TapeDialog::command(int id)
{
    switch (id) {
    case id_tape_begin:
        tape_set_position(m_, 0);
        break;
    case id_tape_end:
        if (m_.wav_tape.mounted)
            wav_tape_set_seconds(m_, wav_tape_length_seconds(m_.wav_tape));
        else
            tape_set_position(m_, m_.tape.length);
        break;
    case id_tape_back:
        if (m_.wav_tape.mounted)
            wav_tape_set_seconds(m_, wav_tape_seconds(m_.wav_tape) - kSoundMoveStep);
        else
            tape_set_position(m_, m_.tape.position - kMoveStep);
        break;
    case id_tape_forward:
        if (m_.wav_tape.mounted)
            wav_tape_set_seconds(m_, wav_tape_seconds(m_.wav_tape) + kSoundMoveStep);
        else
            tape_set_position(m_, m_.tape.position + kMoveStep);
        break;
    case id_tape_load:
        emit dialog_events().load_tape_wanted();
        break;
    case id_tape_unload:
        if (!tape_unload(m_))
            report_write_failure(m_.tape.path);
        break;
    case id_tape_write_enable:
        // The user's choice for this tape, remembered for it (another program holding the
        // tape keeps it protected, with a word).
        tape_set_protected(m_.tape, *m_.front_end, !write_enable_->isChecked());
        if (m_.tape.mounted) {
            preferences_remember_protection(QString::fromUtf8(m_.tape.path),
                                            m_.tape.write_protected);
            preferences_save();
        }
        break;
    default:
        return;
    }
    // The tape code refreshes the dialog through the front end; this dialog may have been the
    // one that moved the tape, so it also brings itself up to date here.
    if (open_dialog) {
        open_dialog->show_counter();
        open_dialog->show_protection();
    }
    emit dialog_events().status_changed();
}

// A sound tape's position and length in seconds with how far it has played, and the
// recording's level there.
void TapeDialog::sound_info(QStringList& lines) const
{
    const double length = wav_tape_length_seconds(m_.wav_tape);
    const int percent = length > 0 ? int(wav_tape_seconds(m_.wav_tape) * 100 / length) : 0;
    lines << QString::fromStdString(wav_tape_position_text(m_.wav_tape)) +
                 QString::asprintf("  (%d %%)", percent);
    const int level = wav_tape_level_percent(m_.wav_tape);
    const int bars = level * kLevelBarWidth / 100;
    const QString bar =
        QString(bars, QChar(0x2588)) + QString(kLevelBarWidth - bars, QChar(0x2591));
    lines << ui_text(Msg::tape_level) + QStringLiteral(" ") + bar;
}

void TapeDialog::show_counter()
{
    counter_->clear();
    counter_->addItem(QString::fromStdString(tape_counter_text(m_.tape, m_.wav_tape)));
    if (!m_.wav_tape.mounted || files_->count() < kSoundInfoLines)
        return;
    QStringList lines;
    sound_info(lines);
    for (int i = 0; i < kSoundInfoLines; ++i)
        files_->item(i)->setText(lines[i]);
}

void TapeDialog::show_files()
{
    write_wav_->setEnabled(m_.tape.mounted && !m_.wav_tape.mounted && m_.tape.length > 0);
    name_->clear();
    files_->clear();
    name_->addItem(m_.tape.mounted ? QString::fromUtf8(tape_file_name_part(m_.tape.path).c_str())
                                   : ui_text(Msg::tape_unit_empty));
    kind_->setText(QString::fromStdString(tape_kind_text(m_.tape, m_.wav_tape)));
    if (m_.wav_tape.mounted) {
        QStringList lines;
        sound_info(lines);
        for (const QString& line : lines) {
            auto* item = new QListWidgetItem(line, files_);
            item->setFlags(Qt::ItemIsEnabled); // shown, not a recording to choose
        }
    }
    for (const TapeRecording& r : tape_recordings(m_.tape, m_.wav_tape)) {
        auto* item = new QListWidgetItem(
            QString::fromStdString(tape_recording_line(m_.wav_tape, r)), files_);
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(r.at));
    }
}

// A recording chosen in the list: the tape moves to its start, where the next CLOAD finds it.
void TapeDialog::play_from(QListWidgetItem* item)
{
    const QVariant at = item->data(Qt::UserRole);
    if (!at.isValid() || !m_.tape.mounted)
        return;
    tape_set_position(m_, static_cast<int32_t>(at.toLongLong()));
    show_counter();
    emit dialog_events().status_changed();
}

// The mounted K7 as the sound the ROM records (1,200 baud, 44,100 Hz 8-bit), in a sound file
// the user names; the K7 itself is never the one written.
void TapeDialog::write_as_wav()
{
    if (!m_.tape.mounted || m_.wav_tape.mounted || m_.tape.length == 0)
        return;
    QFileDialog chooser(this, ui_text(Msg::tape_write_wav));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setNameFilter(QStringLiteral("Sound Files (*.wav)"));
    chooser.setDefaultSuffix(QStringLiteral("wav"));
    QFileInfo k7(QString::fromUtf8(m_.tape.path));
    chooser.setDirectory(k7.absolutePath());
    chooser.selectFile(k7.completeBaseName() + QStringLiteral(".wav"));
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    const QByteArray chosen = chooser.selectedFiles().first().toUtf8();
    if (QFileInfo(QString::fromUtf8(chosen)) == k7) {
        report_write_failure(chosen.constData());
        return;
    }
    const std::vector<uint8_t> bytes(m_.tape.data, m_.tape.data + m_.tape.length);
    if (!sound_file_write(chosen.constData(), k7_to_signal(bytes, kBaud1200)))
        report_write_failure(chosen.constData());
}

void TapeDialog::show_protection()
{
    write_enable_->setChecked(!m_.tape.write_protected);
}

void TapeDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(rect(), tape_picture());
}

// Escape and Enter close the dialog, as its close box does.
void TapeDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        close();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace

void tape_dialog_open(QWidget* parent, Vg5000& m)
{
    if (open_dialog == nullptr) {
        open_dialog = new TapeDialog(parent, m);
        open_dialog->show();
    }
    open_dialog->raise();
    open_dialog->activateWindow();
}

bool tape_dialog_is_open()
{
    return open_dialog != nullptr;
}

void tape_dialog_close()
{
    if (open_dialog)
        open_dialog->close();
}

void tape_show_counter()
{
    if (open_dialog)
        open_dialog->show_counter();
}

void tape_show_files()
{
    if (open_dialog)
        open_dialog->show_files();
}

void tape_show_protection()
{
    if (open_dialog)
        open_dialog->show_protection();
}

QWidget* tape_dialog_window()
{
    return open_dialog;
}
