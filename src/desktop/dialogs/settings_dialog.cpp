// The settings dialog.
#include "dialogs/settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/preferences.h"
#include "devices/display.h"
#include "devices/sound_out.h"
#include "dialogs/confirm_box.h"
#include "dialogs/dialog_events.h"
#include "dialogs/tape_dialog.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/tape.h"
#include "platform/qt_text.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/settings_file.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

// Control numbers.
enum Control {
    // These numbers become the controls' object names, by which set_texts finds them again. Runs
    // built in a loop (611-612, 616-618, 621-622, 641-642, 663-667, 692-695) must stay
    // consecutive, because the loop adds its index to the first number.
    id_ok = 1,
    id_cancel = 2,
    id_defaults = 4,
    id_apply = 6,
    id_language_group = 610,
    id_french = 611,
    id_english = 612,
    id_ram_group = 615,
    id_ram_standard = 616, // 616 + ram_expansion
    id_rom_group = 620,
    id_rom_10 = 621, // 621 + rom_version
    id_tape_group = 635,
    id_keyboard_group = 640,
    id_characters = 641, // 641 + KeyboardMode
    id_positions = 642,
    id_audible = 636,
    id_write_enabled = 637,
    id_frequency_group = 660,
    id_khz = 661,
    id_khz_label = 662,
    id_khz_quarter = 663, // the five frequency buttons, 663-667
    id_volume_group = 670,
    id_volume_down = 672,
    id_volume_up = 673,
    id_volume_bar = 674,
    id_zoom_group = 685,
    id_width_label = 686,
    id_zoom_width = 687,
    id_width_unit = 688,
    id_height_label = 689,
    id_zoom_height = 690,
    id_height_unit = 691,
    id_zoom_100 = 692, // the four zoom buttons, 692-695
};

// Texts from the message table, by control (0: the window title).
struct ControlText {
    int id;      // control number
    int message; // its text
};

// clang-format off
constexpr ControlText kSettingsTexts[] = {
    {0, 70},
    {id_language_group, 71}, {id_french, 72}, {id_english, 73},
    {id_tape_group, 74}, {id_audible, 75}, {id_write_enabled, 76},
    {id_keyboard_group, 151}, {id_characters, 152}, {id_positions, 153},
    {id_frequency_group, 77}, {id_volume_group, 78}, {id_zoom_group, 79},
    {id_width_label, 80}, {id_width_unit, 81}, {id_height_label, 82}, {id_height_unit, 83},
    {id_cancel, 84}, {id_defaults, 85}, {id_apply, 86}, {id_ok, 87},
};
// clang-format on

// The fixed texts of the RAM, ROM, frequency and zoom controls.
constexpr const char* kRamTexts[3] = {"Standard (16K)", "+16K", "+32K"};
constexpr const char* kRomTexts[2] = {"Basic 1.0", "Basic 1.1"};
constexpr const char* kFrequencyTexts[5] = {"<<", "<", "100%", ">", ">>"};
constexpr int kZoomSteps[4] = {100, 200, 300, 400};

// Halving 800 gives 400, the lowest frequency; 799 would give 399, below the range.
constexpr int32_t kHalvingFloor = 800; // "<<" below this gives the lowest frequency
constexpr int kBarsPerVolumeStep = 8;  // "|" characters of the volume bar per step
// Longer numbers are held at this value, which still fits an int32_t.
constexpr int32_t kLargestRead = 999999999;

int32_t clamp_khz(int32_t khz)
{
    return khz < kCpuKhzMin ? kCpuKhzMin : khz > kCpuKhzMax ? kCpuKhzMax : khz;
}

// The controls and volume_ hold pending choices; the machine, the preferences and the language are
// written only by apply(). Child widgets belong to their Qt parents, so the pointers here are
// never deleted by hand and stay valid as long as the dialog does.
class SettingsDialog : public QDialog {
public:
    SettingsDialog(QWidget* parent, Vg5000& m);
    ~SettingsDialog() override;
    void set_texts();

private:
    template <class T>
    T* add(QWidget* parent, int id);
    QGroupBox* group(int id);
    QPushButton* button(QWidget* parent, int id, const char* fixed_text);
    QWidget* build_machine_row();
    QWidget* build_frequency();
    QWidget* build_volume();
    QWidget* build_zoom();
    QWidget* build_buttons();
    void fill();
    // Reads the frequency field without changing it; an empty or unreadable field counts as 0 and
    // so comes back as the lowest frequency.
    int32_t khz_field() const;
    void set_khz_field(int32_t khz) { khz_->setText(QString::number(khz)); }
    void draw_volume();
    void restore_defaults();
    void apply();
    void apply_zoom_field(QLineEdit* field, int32_t* zoom);
    void apply_machine_choice();
    void show_machine_choice();

    // Index 0 is French and 1 is English, the same values text_language takes.
    QRadioButton* language_[2];
    QRadioButton* ram_[3];
    QRadioButton* rom_[2];
    QRadioButton* keyboard_[2]; // by KeyboardMode
    QCheckBox* audible_;
    QCheckBox* write_enabled_;
    QLineEdit* khz_;
    QLineEdit* volume_bar_;
    QLineEdit* zoom_width_;
    QLineEdit* zoom_height_;
    Vg5000& m_;          // the machine set up
    int32_t volume_ = 0; // the working volume, applied by OK and Apply
};

// Set at the end of the constructor and cleared by the destructor; settings_dialog_run tests it so
// that a second dialog is never opened over the first.
SettingsDialog* open_dialog = nullptr;

// Creates a control as a child of `parent`, which then owns it, and names it after its number. A
// control made without this helper has no such name and gets no text from set_texts.
template <class T>
T* SettingsDialog::add(QWidget* parent, int id)
{
    auto* w = new T(parent);
    w->setObjectName(QString::number(id));
    return w;
}

QGroupBox* SettingsDialog::group(int id)
{
    return add<QGroupBox>(this, id);
}

QPushButton* SettingsDialog::button(QWidget* parent, int id, const char* fixed_text)
{
    auto* b = add<QPushButton>(parent, id);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // whichever has the focus. With this off, Enter goes to the one button made default, OK.
    b->setAutoDefault(false);
    // A null text leaves the button blank until set_texts fills it from the message table.
    if (fixed_text)
        b->setText(QString::fromLatin1(fixed_text));
    return b;
}

// The order matters: fill() writes through the control pointers and set_texts() searches for the
// controls by name, so both need the build functions to have run. open_dialog is set last, so
// settings_dialog_window() still returns nullptr while fill() sends its signal.
SettingsDialog::SettingsDialog(QWidget* parent, Vg5000& m) : QDialog(parent), m_(m)
{
    setObjectName("tarvikoptions");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(build_machine_row());
    layout->addWidget(build_frequency());
    layout->addWidget(build_volume());
    layout->addWidget(build_zoom());
    layout->addWidget(build_buttons());
    // Keeps the dialog at its layout's size hint, so the user cannot resize it and it adapts when
    // Apply changes the language and with it the text lengths.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    fill();
    set_texts();
    open_dialog = this;
}

SettingsDialog::~SettingsDialog()
{
    if (open_dialog == this)
        open_dialog = nullptr;
}

// Language, RAM, ROM and tape side by side.
QWidget* SettingsDialog::build_machine_row()
{
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);

    QGroupBox* language = group(id_language_group);
    auto* lv = new QVBoxLayout(language);
    auto* language_buttons = new QButtonGroup(language);
    for (int i = 0; i < 2; ++i) {
        // The loop index serves both as the place in the array and as the offset from the first
        // control number.
        language_[i] = add<QRadioButton>(language, id_french + i);
        language_buttons->addButton(language_[i]);
        lv->addWidget(language_[i]);
    }
    lv->addStretch();

    QGroupBox* ram = group(id_ram_group);
    ram->setTitle(QStringLiteral("Ram"));
    auto* rv = new QVBoxLayout(ram);
    auto* ram_buttons = new QButtonGroup(ram);
    for (int i = 0; i < 3; ++i) {
        ram_[i] = add<QRadioButton>(ram, id_ram_standard + i);
        ram_[i]->setText(QString::fromLatin1(kRamTexts[i]));
        ram_buttons->addButton(ram_[i]);
        rv->addWidget(ram_[i]);
    }

    QGroupBox* rom = group(id_rom_group);
    rom->setTitle(QStringLiteral("Rom"));
    auto* mv = new QVBoxLayout(rom);
    auto* rom_buttons = new QButtonGroup(rom);
    for (int i = 0; i < 2; ++i) {
        rom_[i] = add<QRadioButton>(rom, id_rom_10 + i);
        rom_[i]->setText(QString::fromLatin1(kRomTexts[i]));
        // An image that was not found or failed its check cannot be chosen.
        rom_[i]->setEnabled(m_.machine.rom_usable[i]);
        rom_buttons->addButton(rom_[i]);
        mv->addWidget(rom_[i]);
    }
    mv->addWidget(new QLabel(ui_text(rom_charset_message(m_)), rom));
    mv->addStretch();

    QGroupBox* tape_options = group(id_tape_group);
    auto* tv = new QVBoxLayout(tape_options);
    audible_ = add<QCheckBox>(tape_options, id_audible);
    write_enabled_ = add<QCheckBox>(tape_options, id_write_enabled);
    tv->addWidget(audible_);
    tv->addWidget(write_enabled_);
    tv->addStretch();

    QGroupBox* keyboard = group(id_keyboard_group);
    auto* kv = new QVBoxLayout(keyboard);
    auto* keyboard_buttons = new QButtonGroup(keyboard);
    for (int i = 0; i < 2; ++i) {
        // Index 0 stands for the characters mode and 1 for positions; fill() and apply() rely on
        // this order.
        keyboard_[i] = add<QRadioButton>(keyboard, id_characters + i);
        keyboard_buttons->addButton(keyboard_[i]);
        kv->addWidget(keyboard_[i]);
    }
    kv->addStretch();

    // This list gives the order on screen from left to right, which differs from the order of
    // creation: the keyboard group comes before the tape group.
    for (QGroupBox* g : {language, ram, rom, keyboard, tape_options})
        h->addWidget(g);
    return row;
}

QWidget* SettingsDialog::build_frequency()
{
    QGroupBox* g = group(id_frequency_group);
    auto* h = new QHBoxLayout(g);
    khz_ = add<QLineEdit>(g, id_khz);
    khz_->setMaxLength(10);
    khz_->setFixedWidth(khz_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    h->addWidget(khz_);
    auto* unit = add<QLabel>(g, id_khz_label);
    unit->setText(QStringLiteral("kHz"));
    h->addWidget(unit);
    h->addStretch();

    // <<, <, 100%, >, >>: each acts on the field's current value, held in 400-40000.
    using Step = int32_t (*)(int32_t);
    // Captureless lambdas convert to plain function pointers, and a static table can be used in
    // the click handlers without being captured. The steps need no range checks of their own: they
    // receive a value already clamped and their result is clamped again. At 40000, ">>" gives
    // 80000, which goes back to 40000; 1000 with "<<" gives 500.
    static constexpr Step kSteps[5] = {
        [](int32_t k) { return k < kHalvingFloor ? kCpuKhzMin : k / 2; },
        [](int32_t k) { return k - 1; },
        [](int32_t) { return kMachineConfigDefaults.cpu_khz; },
        [](int32_t k) { return k + 1; },
        [](int32_t k) { return k * 2; },
    };
    for (int i = 0; i < 5; ++i) {
        QPushButton* b = button(g, id_khz_quarter + i, kFrequencyTexts[i]);
        // Only the field's text changes here; the machine keeps its frequency until apply(). With
        // "abc" in the field, khz_field() gives 400, so ">" writes 401 and "<" computes 399 and
        // writes 400.
        connect(b, &QPushButton::clicked, this,
                [this, i] { set_khz_field(clamp_khz(kSteps[i](khz_field()))); });
        h->addWidget(b);
    }
    return g;
}

QWidget* SettingsDialog::build_volume()
{
    QGroupBox* g = group(id_volume_group);
    auto* h = new QHBoxLayout(g);
    QPushButton* down = button(g, id_volume_down, "<");
    volume_bar_ = add<QLineEdit>(g, id_volume_bar);
    // The line edit serves only as a display: the user cannot type in it, and the two buttons
    // beside it change the level.
    volume_bar_->setEnabled(false);
    // Wide enough for the bar at full volume, plus a margin for the frame, so the last steps are
    // not cut off.
    volume_bar_->setMinimumWidth(volume_bar_->fontMetrics().horizontalAdvance(
                                     QString(kBarsPerVolumeStep * kVolumeMax, '|')) +
                                 16);
    QPushButton* up = button(g, id_volume_up, ">");
    // Both buttons move the working copy and stop at the ends, 0 and kVolumeMax. The sound output
    // keeps its volume until apply(), so Cancel has nothing to undo.
    connect(down, &QPushButton::clicked, this, [this] {
        if (volume_ > 0)
            --volume_;
        draw_volume();
    });
    connect(up, &QPushButton::clicked, this, [this] {
        if (volume_ < kVolumeMax)
            ++volume_;
        draw_volume();
    });
    h->addWidget(down);
    h->addWidget(volume_bar_, 1);
    h->addWidget(up);
    return g;
}

QWidget* SettingsDialog::build_zoom()
{
    QGroupBox* g = group(id_zoom_group);
    auto* grid = new QGridLayout(g);
    const int field_width = fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12;
    zoom_width_ = add<QLineEdit>(g, id_zoom_width);
    zoom_height_ = add<QLineEdit>(g, id_zoom_height);
    // The table copies the field pointers, so both fields must be created before it.
    const struct {
        int label, unit;
        QLineEdit* field;
    } rows[2] = {{id_width_label, id_width_unit, zoom_width_},
                 {id_height_label, id_height_unit, zoom_height_}};
    for (int r = 0; r < 2; ++r) {
        // Msg::settings_zoom_width_unit and Msg::settings_zoom_height_unit hold a bare "%": plain
        // text, never a format.
        auto* label = add<QLabel>(g, rows[r].label);
        auto* unit = add<QLabel>(g, rows[r].unit);
        label->setTextFormat(Qt::PlainText);
        unit->setTextFormat(Qt::PlainText);
        rows[r].field->setMaxLength(10);
        rows[r].field->setFixedWidth(field_width);
        grid->addWidget(label, r, 0);
        grid->addWidget(rows[r].field, r, 1);
        grid->addWidget(unit, r, 2);
    }
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        // The byte array must outlive the call that receives its constData(); button() converts
        // the text to a QString, so the array may go at the end of the pass.
        const QByteArray t = QByteArray::number(kZoomSteps[i]) + "%";
        QPushButton* b = button(g, id_zoom_100 + i, t.constData());
        // A zoom button writes the same percentage in both fields, but the window keeps its size
        // until apply() reads them.
        connect(b, &QPushButton::clicked, this, [this, i] {
            zoom_width_->setText(QString::number(kZoomSteps[i]));
            zoom_height_->setText(QString::number(kZoomSteps[i]));
        });
        buttons->addWidget(b);
    }
    // Row 0, column 3, spanning two rows and one column: the zoom buttons stand beside both
    // fields.
    grid->addLayout(buttons, 0, 3, 2, 1);
    grid->setColumnStretch(2, 1);
    return g;
}

// Cancel, Restore all default values, Apply, OK, in this order.
QWidget* SettingsDialog::build_buttons()
{
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    QPushButton* cancel = button(row, id_cancel, nullptr);
    QPushButton* defaults = button(row, id_defaults, nullptr);
    QPushButton* apply_button = button(row, id_apply, nullptr);
    QPushButton* ok = button(row, id_ok, nullptr);
    ok->setDefault(true);
    // Closes without calling apply(). What an earlier click on Apply has already put into effect
    // stays.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(defaults, &QPushButton::clicked, this, [this] { restore_defaults(); });
    // apply() may have changed text_language, so the dialog, which stays open, takes its own texts
    // again.
    connect(apply_button, &QPushButton::clicked, this, [this] {
        apply();
        set_texts();
    });
    // The dialog closes whatever the user answers about the reset in apply(): declining it does
    // not keep the window open.
    connect(ok, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
    h->addWidget(cancel);
    h->addStretch();
    h->addWidget(defaults);
    h->addWidget(apply_button);
    h->addWidget(ok);
    return row;
}

// The opening steps: the zoom of the window as it is now, then every control from the records.
void SettingsDialog::fill()
{
    // Must come before the zoom fields are filled: they are read from m_.display, which a listener
    // can bring up to date during this signal.
    emit dialog_events().zoom_wanted();
    // A language value other than 1 shows as French.
    language_[text_language == 1 ? 1 : 0]->setChecked(true);
    show_machine_choice();
    keyboard_[prefs.keyboard_mode == KeyboardMode::positions ? 1 : 0]->setChecked(true);
    audible_->setChecked(m_.config.tape_audible);
    // The box says "write enabled" while the tape records "write protected", so the value is
    // inverted here and again in apply().
    write_enabled_->setChecked(!m_.tape.write_protected);
    set_khz_field(m_.config.cpu_khz);
    zoom_width_->setText(QString::number(m_.display.zoom_width));
    zoom_height_->setText(QString::number(m_.display.zoom_height));
    // A volume outside 0 to kVolumeMax is brought to the nearest end, because the bar's length and
    // the two buttons assume that range.
    volume_ = m_.sound_out.volume < 0            ? 0
              : m_.sound_out.volume > kVolumeMax ? kVolumeMax
                                                 : m_.sound_out.volume;
    draw_volume();
}

// Sets the RAM and ROM buttons from the machine's configuration, both at opening and after
// apply_machine_choice(). A RAM expansion outside 0-2 shows as the standard one, and a ROM version
// other than 0 as Basic 1.1.
void SettingsDialog::show_machine_choice()
{
    const int32_t ram = m_.config.ram_expansion;
    ram_[ram >= 0 && ram <= 2 ? ram : 0]->setChecked(true);
    rom_[m_.config.rom_version == 0 ? 0 : 1]->setChecked(true);
}

// Can be called again at each change of language: it only replaces texts and leaves the choices
// and the numbers typed as they are. Controls with fixed texts, such as the RAM and frequency
// buttons, are absent from the table.
void SettingsDialog::set_texts()
{
    for (const ControlText& c : kSettingsTexts) {
        const QString t = ui_text(c.message);
        if (c.id == 0) {
            setWindowTitle(t);
            continue;
        }
        // The search goes down through the groups too. QAbstractButton covers radio buttons, check
        // boxes and push buttons alike, and a number that finds no control is passed over, since
        // qobject_cast gives null for null.
        QWidget* w = findChild<QWidget*>(QString::number(c.id));
        if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(t);
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(t);
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(t);
    }
}

int32_t SettingsDialog::khz_field() const
{
    int32_t khz = 0;
    if (!settings_read_unsigned(khz_->text(), &khz))
        khz = 0;
    return clamp_khz(khz);
}

void SettingsDialog::draw_volume()
{
    // One step is eight bars: volume 3 draws 24 of them and volume 0 leaves the field empty.
    volume_bar_->setText(QString(kBarsPerVolumeStep * volume_, '|'));
}

// The controls only: nothing is applied until OK or Apply.
void SettingsDialog::restore_defaults()
{
    language_[0]->setChecked(true);
    ram_[0]->setChecked(true);
    keyboard_[0]->setChecked(true);
    // Basic 1.1 is the default only when its image is usable; otherwise the ROM choice stays as it
    // is.
    if (rom_[1]->isEnabled())
        rom_[1]->setChecked(true);
    audible_->setChecked(true);
    // Unchecked means that the default is a write-protected tape.
    write_enabled_->setChecked(false);
    set_khz_field(kMachineConfigDefaults.cpu_khz);
    zoom_width_->setText(QString::number(kZoomDefault));
    zoom_height_->setText(QString::number(kZoomDefault));
    volume_ = kVolumeDefault;
    draw_volume();
}

// A zoom field is taken when it holds a whole number within 1-999 (the range the settings file
// restores); anything else keeps the zoom it had and the field shows that zoom again.
void SettingsDialog::apply_zoom_field(QLineEdit* field, int32_t* zoom)
{
    int32_t value = 0;
    // "150" is taken; "0", "1000", "12.5" and an empty field are not. The number is read into a
    // local first, so a refused one never reaches *zoom.
    if (settings_read_unsigned(field->text(), &value) && value >= kZoomMin && value <= kZoomMax)
        *zoom = value;
    // Also tidies an accepted entry: " 0150 " becomes "150".
    field->setText(QString::number(*zoom));
}

// RAM and ROM take effect only through a hard reset, which the user must confirm; when the
// user declines, the controls go back to what the machine has.
void SettingsDialog::apply_machine_choice()
{
    // Both choices start from the current configuration, so a ROM button that is checked but whose
    // image is unusable changes nothing.
    int32_t ram = m_.config.ram_expansion;
    for (int i = 0; i < 3; ++i)
        if (ram_[i]->isChecked())
            ram = i;
    int32_t rom = m_.config.rom_version;
    for (int i = 0; i < 2; ++i)
        if (rom_[i]->isChecked() && m_.machine.rom_usable[i])
            rom = i;
    // Without a change there is no question and no reset, so Apply can be used for the other
    // settings while a program runs.
    if (ram == m_.config.ram_expansion && rom == m_.config.rom_version)
        return;
    if (confirm_box(this, m_, 15) == 1) {
        // The configuration is written before machine_select_ram, which receives it, and the reset
        // comes last, once the new RAM and ROM are both chosen.
        m_.config.ram_expansion = ram;
        m_.config.rom_version = rom;
        machine_select_ram(m_.machine, m_.cpu, m_.config);
        hard_reset(m_);
    }
    // Reached after either answer: after a refusal the configuration is unchanged, so this puts
    // the buttons back.
    show_machine_choice();
}

// Puts the controls into effect in a fixed order, with the RAM and ROM choice near the end because
// it may ask a question and reset the machine. The settings before it are already in effect by
// then, and refusing the reset does not undo them.
void SettingsDialog::apply()
{
    int32_t khz = 0;
    if (!settings_read_unsigned(khz_->text(), &khz))
        khz = 0;
    m_.config.cpu_khz = clamp_khz(khz);
    // Shows the value really taken: 99999 becomes 40000, and an unreadable entry becomes 400.
    set_khz_field(m_.config.cpu_khz);

    // The language is stored before the signal, so listeners that fetch their texts again get the
    // new one. The signal goes out even when the language is the same.
    text_language = language_[0]->isChecked() ? 0 : 1;
    emit dialog_events().language_changed();

    // Both fields are settled before the single zoom signal, so a listener never sees a new width
    // with an old height.
    apply_zoom_field(zoom_width_, &m_.display.zoom_width);
    apply_zoom_field(zoom_height_, &m_.display.zoom_height);
    emit dialog_events().zoom_changed();

    m_.config.tape_audible = audible_->isChecked();
    const bool protect = !write_enabled_->isChecked();
    // Acts only on a real change, so that repeated clicks on Apply do not save the preferences
    // each time.
    if (protect != m_.tape.write_protected) {
        // The user's choice for this m_.tape, remembered for it.
        tape_set_protected(m_.tape, *m_.front_end, protect);
        // The choice is stored under the tape's path, so it is remembered only while a tape is
        // mounted.
        if (m_.tape.mounted) {
            preferences_remember_protection(QString::fromUtf8(m_.tape.path),
                                            m_.tape.write_protected);
            preferences_save();
        }
    }
    m_.sound_out.volume = volume_;

    const KeyboardMode mode =
        keyboard_[1]->isChecked() ? KeyboardMode::positions : KeyboardMode::characters;
    // Unlike the language and zoom signals, this one is sent only when the mode has changed.
    if (mode != prefs.keyboard_mode) {
        prefs.keyboard_mode = mode;
        emit dialog_events().keyboard_mode_changed();
    }

    apply_machine_choice();

    // The frequency was stored in the configuration at the start of apply(); the scheduler takes
    // it here, after any reset.
    scheduler_apply_frequency(m_.machine, m_.config);
    emit dialog_events().tape_menu_changed();
    tape_show_protection();
    emit dialog_events().status_changed();
}

} // namespace

// Blocks in exec() until the dialog closes, though events are still handled meanwhile; a call made
// during that time returns at once. The dialog lives on the stack, so its destructor has cleared
// open_dialog when this returns.
void settings_dialog_run(QWidget* parent, Vg5000& m)
{
    if (open_dialog)
        return;
    SettingsDialog dialog(parent, m);
    dialog.exec();
}

QWidget* settings_dialog_window()
{
    return open_dialog;
}

// Accepts decimal digits only, with blanks allowed around them: " 42 " gives 42, while "-5", "4 2"
// and "12a" give false. On failure *value is left untouched, so the caller supplies its own
// fallback.
bool settings_read_unsigned(const QString& text, int32_t* value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // 64 bits are needed for the step before the cap: 999999999 * 10 + 9 is 9999999999, too large
    // for an int32_t.
    int64_t n = 0;
    for (QChar c : t) {
        // Compares with the ASCII digits, so digits of other scripts are refused; the subtraction
        // below depends on that.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        n = n * 10 + (c.unicode() - '0');
        // Capping at each digit keeps n from overflowing however long the text is. The loop still
        // goes on to the end, so a wrong character after many digits is refused as well.
        if (n > kLargestRead)
            n = kLargestRead;
    }
    *value = static_cast<int32_t>(n);
    return true;
}
