// The queue between the host's key events and the VG5000 keyboard matrix. The ROM reads the
// keyboard only once a frame (its input loop waits for the 50 Hz interrupt before each scan)
// and sees only one key at a time, so host events applied at once lose short taps and keys
// typed in quick succession. Here each event becomes a step that changes the matrix, and a
// step stays on the matrix until the machine has read it on its own clock before the next
// step comes: a press until it has been scanned after an interrupt and then scanned again or
// held through a second interrupt, a release until one scan after an interrupt. A scan is a
// read of keyboard row 0, which ends every scan of the ROM, or of the step's own row for
// programs that read the matrix without row 0. A step that nothing reads is given up after
// kKeyQueueGiveUp interrupts. DELTA, which is not on the matrix, stays for a few interrupts, so
// that the CTRL let go with it is still down when the ROM's interrupt routine looks. At the
// BASIC prompt a typed character takes four frames (80 ms):
// the ROM's echo keeps it from scanning for three.
//
// Two ways in. By key (positions): one step per key press or release. By combination
// (characters): the key with SHIFT and CTRL exactly as the character needs, the key of the
// previous character lifted first (in the same step when both have the same modifiers); a
// key is released before its modifiers, so that no scan ever pairs a key with modifiers it
// was not typed with.
//
// Functions: key_queue_clear, key_queue_key, key_queue_combination, key_queue_release_all,
// key_queue_row_read, key_queue_update, key_queue_flush, key_queue_length.
//
// Every function that plays a step takes the queue and the parts a key press reaches
// (KeyWiring, devices/keyboard.h).
//
//   key_queue_combination(key_queue, keys, c, 0);   // host key down: typed once the matrix is free
//   key_queue_combination(key_queue, keys, c, 1);   // host key up, however soon: held until read
//   key_queue_row_read(key_queue, keys, 0);         // port_in on every keyboard row read
#pragma once

#include <cstdint>
#include <deque>

#include "devices/key_chars.h"
#include "devices/keyboard.h"

constexpr int kKeyQueueLimit = 256; // steps kept waiting; presses beyond it are dropped
constexpr int kKeyQueueGiveUp = 25; // interrupts (half a second) a step waits to be read
constexpr int kPressScans = 2;      // scans or interrupts a press stays down
constexpr int kReleaseScans = 1;    // scans a release stays before the next step

using KeySet = uint64_t; // one bit per key index 0-62

// One change of the matrix, made at once.
struct KeyStep {
    KeySet up;                 // keys released
    KeySet down;               // keys pressed (after the releases)
    int hold;                  // scans or interrupts it stays before the next step (0: none)
    int row;                   // the row its key is read in, -1 when only row 0 counts
    int lifted = -1;           // a character's key lifted by this step (characters), else -1
    KeySet kept = 0;           // the modifiers down while it is lifted
    bool modifiers_up = false; // the step that lifts a character's modifiers after its key
};

// Steps waiting and the one on the matrix, with what the machine has read of it.
struct KeyQueue {
    std::deque<KeyStep> waiting; // steps not yet on the matrix, oldest first
    KeyStep current{};           // the step last put on the matrix
    bool playing = false;        // current is on the matrix and may still be waiting to be read
    int row0_reads = 0;          // reads of row 0 since current was put on the matrix
    int own_reads = 0;           // reads of current's own row since then
    uint32_t irq_at = 0;         // Machine.irq_count when it was put there
    bool row0_read = false;      // row 0 has been read at all...
    uint32_t row0_at = 0;        // ...and last at this Machine.irq_count
    KeySet down = 0;             // keys down once every waiting step is played
    KeyCombination typed{-1, false, false}; // the character down (characters), key -1: none
};

// Drops every waiting step and forgets every key (the matrix itself is left to keymap_load).
void key_queue_clear(KeyQueue& key_queue);
// Key index `index` (0-62) pressed (released = 0) or released. A press of a key already down
// (host auto-repeat) and a release of a key already up are dropped. Joystick entries (63-74)
// are not queued: they change their byte at once. Other indexes do nothing.
void key_queue_key(KeyQueue& key_queue, const KeyWiring& keys, int index, int released);
// The combination of one character pressed or released. A press first lifts the key of the
// character still down, if any; a release of a combination that is no longer the one down
// (a later character took its place) does nothing.
void key_queue_combination(KeyQueue& key_queue, const KeyWiring& keys, const KeyCombination& c,
                           int released);
// Every key still down, or down once the waiting steps are played, is released (keys first,
// then SHIFT and CTRL); the joystick entries at once. Waiting steps are still played.
void key_queue_release_all(KeyQueue& key_queue, const KeyWiring& keys);
// The machine has read keyboard row `row` (0-7): counts a scan, and plays the next step when
// the current one has been read long enough.
void key_queue_row_read(KeyQueue& key_queue, const KeyWiring& keys, int row);
// Plays the next steps whose time has come on emulated time alone (a step nothing reads).
void key_queue_update(KeyQueue& key_queue, const KeyWiring& keys);
// Plays every waiting step at once, in order (the machine is not running to read them).
void key_queue_flush(KeyQueue& key_queue, const KeyWiring& keys);
// Steps waiting behind the one on the matrix.
int key_queue_length(const KeyQueue& key_queue);
