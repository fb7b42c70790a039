// The redraw of the whole picture outside the scheduler's row steps: used where the picture
// must follow a change made between them (debugger, snapshot, typing).
//
// Functions: screen_redraw.
//
//   hard_reset(m);
//   screen_redraw(m);                 // rows 0-24 drawn now, then presented
//   // the front end shows m.screen as the machine stands
#pragma once

struct Vg5000;

// Draws display rows 0-24 of `m` from its chip's current state and presents the whole picture
// (ef9345_frame_changes names every row), so that the front end shows m.screen as it is. The
// chip's own state (busy flag, row latches) is left as it was: a redraw changes nothing of
// what the machine does next.
void screen_redraw(Vg5000& m);
