// The gamepad set-up page.
#include "dialogs/gamepad_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "app/preferences.h"
#include "platform/joystick_sdl.h"
#include "platform/qt_text.h"
#include "text/messages.h"

namespace {

constexpr int kPollMs = 30;      // the live test's pace
constexpr int kFullAxis = 32767; // an axis pushed to its end
constexpr char kLitStyle[] = "QLabel { background: #2a2; color: white; padding: 2px 6px; }";
constexpr char kUnlitStyle[] = "QLabel { background: #ddd; color: #777; padding: 2px 6px; }";

// Becomes null by itself when the dialog is deleted, so the dialog needs no destructor to clear
// it.
QPointer<GamepadDialog> open_dialog;

// Rounds to the nearest percent, which undoes the truncation in threshold_of: 50 % becomes 16383,
// and 16383 comes back as 50, where plain division would show 49.
int percent_of(int threshold)
{
    return (threshold * 100 + kFullAxis / 2) / kFullAxis;
}

// The ends of the percent range are rounded themselves, so their conversion can land just outside
// the limits; the clamp brings it back.
int threshold_of(int percent)
{
    return std::clamp(percent * kFullAxis / 100, kPadThresholdMin, kPadThresholdMax);
}

// The mapping a controller starts with here: the one saved, else the default at its place.
PadMap saved_map(const std::string& guid, int place)
{
    // The default is set again after a failed parse, so nothing the parse may have written into
    // the map stays.
    PadMap map = pad_map_default(place);
    const QString text = prefs.pad_maps.value(QString::fromStdString(guid));
    if (text.isEmpty() || !pad_map_from_text(text.toStdString(), &map))
        map = pad_map_default(place);
    return map;
}

} // namespace

// Builds the fields, lists the controllers, shows the first one and only then starts the timer.
// The list is read once, here, so a position in the controller box is also the index in pads_ for
// as long as the dialog lives.
GamepadDialog::GamepadDialog(QWidget* parent, PadSource& source) : QDialog(parent), source_(source)
{
    setObjectName(QStringLiteral("gamepads"));
    setWindowTitle(ui_text(Msg::pad_title));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(ui_text(Msg::pad_controller)), 0, 0);
    pad_box_ = new QComboBox;
    pad_box_->setObjectName(QStringLiteral("controller"));
    top->addWidget(pad_box_, 0, 1);
    top->addWidget(new QLabel(ui_text(Msg::pad_joystick)), 1, 0);
    joystick_box_ = new QComboBox;
    joystick_box_->setObjectName(QStringLiteral("joystick"));
    joystick_box_->addItems({QStringLiteral("0"), QStringLiteral("1")});
    top->addWidget(joystick_box_, 1, 1);
    top->addWidget(new QLabel(ui_text(Msg::pad_threshold)), 2, 0);
    threshold_box_ = new QSpinBox;
    threshold_box_->setObjectName(QStringLiteral("threshold"));
    threshold_box_->setRange(percent_of(kPadThresholdMin), percent_of(kPadThresholdMax));
    top->addWidget(threshold_box_, 2, 1);
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    // One message holds the names of all outputs, separated by '|'; value() gives an empty label
    // if the text has too few.
    const QStringList names = ui_text(Msg::pad_outputs).split('|');
    for (int o = 0; o < kPadOutputCount; ++o) {
        grid->addWidget(new QLabel(names.value(o)), o, 0);
        for (int i = 0; i < kPadInputsPerOutput; ++i) {
            auto* b = new QPushButton;
            b->setObjectName(QStringLiteral("input%1_%2").arg(o).arg(i));
            // An auto-default button would take over the Enter key on receiving the focus.
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, [this, o, i] { listen(o, i); });
            input_buttons_[o][i] = b;
            grid->addWidget(b, o, 1 + i);
        }
        lights_[o] = new QLabel(names.value(o));
        lights_[o]->setObjectName(QStringLiteral("light%1").arg(o));
        lights_[o]->setAlignment(Qt::AlignCenter);
        grid->addWidget(lights_[o], o, 3);
    }
    layout->addLayout(grid);
    note_ = new QLabel;
    note_->setObjectName(QStringLiteral("note"));
    note_->setWordWrap(true);
    layout->addWidget(note_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* defaults =
        buttons->addButton(ui_text(Msg::pad_defaults), QDialogButtonBox::ResetRole);
    defaults->setObjectName(QStringLiteral("defaults"));
    defaults->setAutoDefault(false);
    connect(defaults, &QPushButton::clicked, this, &GamepadDialog::restore_defaults);
    connect(buttons, &QDialogButtonBox::accepted, this, &GamepadDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // activated comes from the user's choice only, not from setCurrentIndex, so show_map can fill
    // this box without marking the mapping as edited.
    connect(joystick_box_, &QComboBox::activated, this, [this](int j) {
        map_.joystick = j;
        edited_[guid_] = map_;
    });
    // valueChanged also fires when show_map fills the box, hence the test of showing_. Without it,
    // looking at a mapping could change it: a threshold of 16000 shows as 49 %, which converts
    // back to 16055.
    connect(threshold_box_, &QSpinBox::valueChanged, this, [this](int percent) {
        if (showing_ || guid_.empty())
            return;
        map_.threshold = threshold_of(percent);
        edited_[guid_] = map_;
    });

    pads_ = source_.pads();
    for (const PadInfo& p : pads_)
        pad_box_->addItem(QString::fromStdString(p.name));
    connect(pad_box_, &QComboBox::activated, this, &GamepadDialog::choose_pad);
    // With no controller listed, index 0 is out of range and choose_pad takes its empty branch.
    choose_pad(0);

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &GamepadDialog::poll);
    timer_->start(kPollMs);
}

void GamepadDialog::choose_pad(int index)
{
    // Choosing another controller abandons an input still being set, which belonged to the
    // previous one.
    listening_output_ = -1;
    const bool any = index >= 0 && index < static_cast<int>(pads_.size());
    guid_ = any ? pads_[index].guid : std::string();
    if (any) {
        // A mapping already edited in this dialog comes before the saved one, so switching to
        // another controller and back loses no change.
        auto it = edited_.find(guid_);
        map_ = it != edited_.end() ? it->second : saved_map(guid_, pads_[index].place);
    } else {
        // The lights and fields still need a mapping to show; the empty guid_ keeps it from being
        // edited or stored.
        map_ = pad_map_default(0);
    }
    for (QWidget* w : {static_cast<QWidget*>(pad_box_), static_cast<QWidget*>(joystick_box_),
                       static_cast<QWidget*>(threshold_box_)})
        w->setEnabled(any);
    for (auto& row : input_buttons_)
        for (QPushButton* b : row)
            b->setEnabled(any);
    note_->setText(any ? QString() : ui_text(Msg::pad_none));
    show_map();
}

void GamepadDialog::show_map()
{
    showing_ = true;
    joystick_box_->setCurrentIndex(map_.joystick);
    threshold_box_->setValue(percent_of(map_.threshold));
    for (int o = 0; o < kPadOutputCount; ++o)
        for (int i = 0; i < kPadInputsPerOutput; ++i) {
            const PadInput& in = map_.inputs[o][i];
            input_buttons_[o][i]->setText(in.kind == PadInputKind::none
                                              ? QStringLiteral("\u2014")
                                              : QString::fromStdString(source_.input_name(in)));
        }
    showing_ = false;
}

void GamepadDialog::listen(int output, int which)
{
    if (guid_.empty())
        return;
    listening_output_ = output;
    listening_which_ = which;
    // The state at this moment is the baseline poll() compares with, so a button already held or
    // an axis resting off centre is not taken for the user's choice.
    source_.read(guid_, &rest_);
    note_->setText(ui_text(Msg::pad_listening));
    input_buttons_[output][which]->setText(QStringLiteral("..."));
}

// Needs an input being set: listening_output_ is an index here and is reset only after the store.
// Both callers check that it is not negative.
void GamepadDialog::set_input(const PadInput& input)
{
    map_.inputs[listening_output_][listening_which_] = input;
    edited_[guid_] = map_;
    listening_output_ = -1;
    note_->clear();
    show_map();
}

void GamepadDialog::poll()
{
    PadState state;
    source_.read(guid_, &state);
    const uint8_t bits = guid_.empty() ? 0 : pad_map_bits(map_, state);
    // Bit o stands for output o: bits of 5 (binary 101) light outputs 0 and 2.
    for (int o = 0; o < kPadOutputCount; ++o) {
        const bool lit = (bits >> o) & 1;
        lights_[o]->setProperty("lit", lit);
        lights_[o]->setStyleSheet(lit ? kLitStyle : kUnlitStyle);
    }
    if (listening_output_ < 0)
        return;
    // Uses the mapping's own threshold, so the value in the threshold box also decides how far an
    // axis must go to be chosen.
    const PadInput pressed = pad_first_active(state, rest_, map_.threshold);
    if (pressed.kind != PadInputKind::none) {
        set_input(pressed);
        return;
    }
    // What was held when setting began and has been let go counts again when pressed anew.
    for (int b = 0; b < kPadButtonCount; ++b)
        rest_.buttons[b] = rest_.buttons[b] && state.buttons[b];
    // The baseline of an axis only moves towards the centre: from 12000, a reading of 5000 lowers
    // it to 5000, and a later 8000 leaves it there.
    for (int a = 0; a < kPadAxisCount; ++a)
        if (std::abs(state.axes[a]) < std::abs(rest_.axes[a]))
            rest_.axes[a] = state.axes[a];
}

void GamepadDialog::keyPressEvent(QKeyEvent* event)
{
    // While an input is being set, Escape empties it and the dialog stays open; otherwise the key
    // goes on to QDialog, which rejects.
    if (event->key() == Qt::Key_Escape && listening_output_ >= 0) {
        set_input(PadInput{});
        return;
    }
    QDialog::keyPressEvent(event);
}

void GamepadDialog::restore_defaults()
{
    if (guid_.empty())
        return;
    listening_output_ = -1;
    note_->clear();
    // A non-empty guid_ means choose_pad accepted the current index, so it is valid in pads_. The
    // default counts as an edit and reaches the preferences only with OK.
    map_ = pad_map_default(pads_[pad_box_->currentIndex()].place);
    edited_[guid_] = map_;
    show_map();
}

// Writes just the mappings edited here, so a controller that was only looked at keeps what was
// saved. Each goes both to the preferences, for later runs, and to the joysticks, for immediate
// use; the file is saved once, after the loop.
void GamepadDialog::save()
{
    for (const auto& [guid, map] : edited_) {
        prefs.pad_maps[QString::fromStdString(guid)] = QString::fromStdString(pad_map_text(map));
        joystick_set_pad_map(guid, map);
    }
    preferences_save();
    accept();
}

// The dialog keeps a reference to `source`, which must outlive it. When a dialog is already open
// it is only raised, and `source` is ignored.
void gamepad_dialog_open(QWidget* parent, PadSource* source)
{
    if (open_dialog) {
        open_dialog->raise();
        open_dialog->activateWindow();
        return;
    }
    open_dialog = new GamepadDialog(parent, source != nullptr ? *source : sdl_pad_source());
    // accept() and reject() then delete the dialog too, which empties open_dialog.
    open_dialog->setAttribute(Qt::WA_DeleteOnClose);
    open_dialog->show();
}

void gamepad_dialog_close()
{
    if (open_dialog)
        open_dialog->reject();
}

GamepadDialog* gamepad_dialog()
{
    return open_dialog.data();
}
