// The picture of the tape unit dialog: a cassette data recorder seen from above, 300 x 440
// pixels, painted once in code and kept for the program's life. The dialog's controls lie over
// it at the places listed here (in dialog units), and the picture draws the counter window, the
// cassette window, the buttons' wells and the recorder's keys around those places.
//
// Functions: tape_control_place, tape_picture.
//
//   const QPixmap& p = tape_picture();                          // 300 x 440
//   for (const TapeControlPlace& c : kTapeControlPlaces) ...    // where each control lies
//   painter.drawPixmap(rect(), tape_picture());
#pragma once

#include <QPixmap>

constexpr int kTapePictureWidth = 300; // pixels
constexpr int kTapePictureHeight = 440;
constexpr int kTapeDialogUnitsWide = 200; // the dialog in dialog units (300 x 440 pixels)
constexpr int kTapeDialogUnitsHigh = 271;

// Control numbers of the tape unit dialog.
enum TapeControl {
    id_tape_name = 850,         // list: the file name, or "no tape"
    id_tape_files = 851,        // list: the recordings on the tape, one to play chosen by a click
    id_tape_write_enable = 852, // check box: writing allowed
    id_tape_counter = 853,      // list: the counter
    id_tape_kind = 854,         // label: the kind and speed of the tape mounted
    id_tape_begin = 860,        // "|<"
    id_tape_end = 861,          // ">|"
    id_tape_back = 863,         // "<<": 512 bytes back
    id_tape_forward = 864,      // ">>": 512 bytes forward
    id_tape_load = 880,         // load a tape (K7 or sound file)
    id_tape_unload = 881,       // unload it
};

// Where one control lies, in dialog units.
struct TapeControlPlace {
    int id;   // control number
    int x, y; // top-left corner
    int width, height;
};

// clang-format off
constexpr TapeControlPlace kTapeControlPlaces[] = {
    {id_tape_counter, 57, 71, 22, 10},
    {id_tape_kind, 112, 71, 72, 10},
    {id_tape_name, 25, 91, 150, 11},
    {id_tape_files, 25, 104, 150, 65},
    {id_tape_load, 25, 187, 50, 10},
    {id_tape_unload, 125, 187, 50, 10},
    {id_tape_write_enable, 28, 257, 8, 8},
    {id_tape_begin, 83, 71, 10, 10},
    {id_tape_end, 95, 71, 10, 10},
    {id_tape_back, 80, 257, 13, 9},
    {id_tape_forward, 108, 257, 13, 9},
};
// clang-format on

// The place of control `id` (a zero place for an unknown number).
TapeControlPlace tape_control_place(int id);
// The recorder, 300 x 440 pixels.
const QPixmap& tape_picture();
