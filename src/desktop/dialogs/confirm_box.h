// The confirmation box: a question from the message table answered with OK or Cancel. The
// machine is paused while the box is up and its pause state given back afterwards.
//
// Functions: confirm_box.
//
//   if (confirm_box(dialog, m, 15) == 1)   // "Reboot needed - Do you want to continue ?"
//       hard_reset();
//   // 0: the user answered Cancel (or closed the box)
#pragma once

class QWidget;
struct Vg5000;

// Shows message `message` with the caption Msg::confirm_caption, the warning icon, OK and Cancel,
// on top of every window and centred over `parent` when one is given, `m` paused meanwhile.
// Returns 1 for OK, 0 otherwise.
int confirm_box(QWidget* parent, Vg5000& m, int message);
