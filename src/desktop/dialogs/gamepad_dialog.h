// The gamepad set-up page: for the game controller chosen, which of its buttons and stick or
// trigger directions stand for each input of a VG5000 joystick (up, right, down, left, button
// 1, button 2; two inputs each), which joystick it drives and how far an axis must be pushed.
// A click on an input's button, then a press on the controller, sets it (Escape: none). The
// live test lights each VG5000 input the controller holds now. OK keeps each controller's
// mapping under its GUID in the desktop preferences and hands it to the joysticks; Cancel keeps
// nothing. The dialog reads the controllers through a PadSource (the SDL one by default).
//
// Functions: gamepad_dialog_open, gamepad_dialog_close.
//
//   gamepad_dialog_open(main_window);               // the SDL controllers
//   gamepad_dialog_open(parent, &fake_pads);        // a test's
//   gamepad_dialog_close();                         // as Cancel
#pragma once

#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "devices/pad_map.h"
#include "platform/pad_source.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

class GamepadDialog : public QDialog {
    Q_OBJECT
public:
    GamepadDialog(QWidget* parent, PadSource& source);

    // The mapping shown (of the controller chosen).
    const PadMap& shown_map() const { return map_; }
    // Polls the controller once: the live test, and the input being set (the timer's work).
    void poll();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose_pad(int index);
    void listen(int output, int which);
    void set_input(const PadInput& input);
    void show_map();
    void restore_defaults();
    void save();

    PadSource& source_;
    std::vector<PadInfo> pads_;            // the controllers listed
    std::map<std::string, PadMap> edited_; // mappings changed here, by GUID
    PadMap map_;                           // the one shown
    std::string guid_;                     // its controller's
    int listening_output_ = -1;            // the input being set: output and which of its two
    int listening_which_ = 0;
    PadState rest_;        // the controller when setting began
    bool showing_ = false; // the fields are being filled from map_
    QComboBox* pad_box_;
    QComboBox* joystick_box_;
    QSpinBox* threshold_box_;
    QPushButton* input_buttons_[kPadOutputCount][kPadInputsPerOutput];
    QLabel* lights_[kPadOutputCount];
    QLabel* note_;
    QTimer* timer_;
};

void gamepad_dialog_open(QWidget* parent, PadSource* source = nullptr);
void gamepad_dialog_close();
// The open dialog, or null.
GamepadDialog* gamepad_dialog();
