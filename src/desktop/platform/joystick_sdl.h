// Host joysticks 1 and 2 (SDL), polled from the main timer: their position feeds
// joystick_move (axes brought to 0-65535) and any button joystick_button. A joystick plugged
// in later is picked up by the next scan.
//
//   joystick_capture();   // start-up
//   joystick_poll();      // every few milliseconds
//   joystick_release();   // exit
#pragma once

void joystick_capture();
void joystick_poll();
void joystick_release();
