// The key queue: steps of matrix changes, each held until the machine has read it.
#include "devices/key_queue.h"

#include "devices/keyboard.h"
#include "machine/machine.h"

namespace {

constexpr KeySet bit(int index)
{
    return KeySet(1) << index;
}
constexpr KeySet kModifiers = bit(kCtrlKey) | bit(kShiftKey) | bit(60); // 60: MAJ DROITE
constexpr int kJoystickFirst = kMatrixKeyCount;                         // entries 63-74
constexpr int kNoKey = -1;
// DELTA is not on the matrix: its press raises the interrupt at once, and the ROM's interrupt
// routine looks at CTRL afterwards. Its step stays for this many interrupts, however often the
// keyboard is scanned, so that the keys let go with it (CTRL) are still down then.
constexpr int kDeltaHoldInterrupts = 5;
constexpr int kInterruptsOnly = -2; // KeyStep.row of a step held for interrupts alone

int row_of(int index)
{
    const uint8_t code = kKeyMatrixCodes[index];
    return code == kNoMatrixPosition ? -1 : code >> 4;
}

// How long the press of `index` stays, and the row that counts its scans.
int press_hold(int index)
{
    return index == kDeltaKey ? kDeltaHoldInterrupts : kPressScans;
}
int press_row(int index)
{
    return index == kDeltaKey ? kInterruptsOnly : row_of(index);
}

void apply(KeyQueue& key_queue, const KeyWiring& keys, const KeyStep& s)
{
    for (int i = 0; i < kMatrixKeyCount; ++i)
        if (s.up & bit(i))
            key_event(keys, i, 1);
    for (int i = 0; i < kMatrixKeyCount; ++i)
        if (s.down & bit(i))
            key_event(keys, i, 0);
    key_queue.current = s;
    key_queue.playing = true;
    key_queue.row0_reads = 0;
    key_queue.own_reads = 0;
    key_queue.irq_at = keys.machine.irq_count;
}

// The ROM reads row 0 at the end of every scan, and reads row 1 on its own for the break key
// (SHIFT + RUN): while row 0 is being read, only row 0 counts. A program that reads the rows
// itself, without row 0, is counted by the step's own row.
bool row0_scanned_lately(KeyQueue& key_queue, const KeyWiring& keys)
{
    return key_queue.row0_read &&
           keys.machine.irq_count - key_queue.row0_at <= static_cast<uint32_t>(kKeyQueueGiveUp);
}

// The step on the matrix has been seen long enough (or waited in vain) for the next to come.
bool current_done(KeyQueue& key_queue, const KeyWiring& keys)
{
    if (!key_queue.playing || key_queue.current.hold == 0)
        return true;
    const uint32_t interrupts = keys.machine.irq_count - key_queue.irq_at;
    if (interrupts >= static_cast<uint32_t>(kKeyQueueGiveUp))
        return true;
    if (key_queue.current.row == kInterruptsOnly)
        return interrupts >= static_cast<uint32_t>(key_queue.current.hold);
    // Read at least once after an interrupt, then read again or held through `hold` interrupts.
    const int hold = key_queue.current.hold;
    const int reads =
        row0_scanned_lately(key_queue, keys) ? key_queue.row0_reads : key_queue.own_reads;
    return reads >= 1 && interrupts >= 1 &&
           (reads >= hold || interrupts >= static_cast<uint32_t>(hold));
}

void advance(KeyQueue& key_queue, const KeyWiring& keys)
{
    while (!key_queue.waiting.empty() && current_done(key_queue, keys)) {
        const KeyStep s = key_queue.waiting.front();
        key_queue.waiting.pop_front();
        apply(key_queue, keys, s);
    }
}

void push(KeyQueue& key_queue, const KeyStep& s)
{
    key_queue.down = (key_queue.down & ~s.up) | s.down;
    key_queue.waiting.push_back(s);
}

// The character down is lifted: its key first, SHIFT and CTRL one scan later.
void lift_typed(KeyQueue& key_queue)
{
    if (key_queue.typed.key == kNoKey)
        return;
    const KeySet modifiers = key_queue.down & kModifiers;
    push(key_queue, {bit(key_queue.typed.key), 0, kReleaseScans, row_of(key_queue.typed.key),
                     key_queue.typed.key, modifiers});
    if (modifiers)
        push(key_queue, {modifiers, 0, 0, -1, -1, 0, true});
    key_queue.typed.key = kNoKey;
}

// When the previous character's key waits to be lifted with the same modifiers as `c` needs,
// one step lifts it and presses c's key: a scan that sees either key sees it with its own
// modifiers, so the ROM needs no empty scan between them (it does between two presses of one
// key, which never swap).
bool swap_with_lifted(KeyQueue& key_queue, const KeyCombination& c, KeySet with)
{
    size_t at = key_queue.waiting.size();
    if (at > 0 && key_queue.waiting[at - 1].modifiers_up)
        --at;
    if (at == 0)
        return false;
    KeyStep& lift = key_queue.waiting[at - 1];
    if (lift.lifted < 0 || lift.lifted == c.key || lift.kept != with)
        return false;
    lift.down = bit(c.key);
    lift.hold = press_hold(c.key);
    lift.row = press_row(c.key);
    lift.lifted = -1;
    key_queue.waiting.resize(at);
    key_queue.down = (key_queue.down & ~kModifiers) | with | bit(c.key);
    return true;
}

// Keys let go together (SHIFT and N, in either order) are one release: played one after the
// other, the ROM would read the state in between (N without SHIFT) as a new key and type it
// again. A release joins the release waiting last, or the one on the matrix that no scan has
// read yet.
bool join_release(KeyQueue& key_queue, const KeyWiring& keys, int index)
{
    if (!key_queue.waiting.empty()) {
        KeyStep& last = key_queue.waiting.back();
        if (last.down != 0 || last.lifted >= 0 || last.modifiers_up)
            return false;
        last.up |= bit(index);
        key_queue.down &= ~bit(index);
        return true;
    }
    if (!key_queue.playing || key_queue.current.down != 0 || key_queue.current.lifted >= 0 ||
        key_queue.current.modifiers_up || key_queue.current.hold == 0 ||
        keys.machine.irq_count != key_queue.irq_at)
        return false;
    key_queue.current.up |= bit(index);
    key_queue.down &= ~bit(index);
    key_event(keys, index, 1);
    return true;
}

} // namespace

void key_queue_clear(KeyQueue& key_queue)
{
    key_queue = KeyQueue{};
}

void key_queue_key(KeyQueue& key_queue, const KeyWiring& keys, int index, int released)
{
    if (index >= kJoystickFirst && index < kKeyCount) {
        key_event(keys, index, released);
        return;
    }
    if (index < 0 || index >= kMatrixKeyCount)
        return;
    const bool pressed = released == 0;
    if (pressed == ((key_queue.down & bit(index)) != 0))
        return;
    if (pressed && static_cast<int>(key_queue.waiting.size()) >= kKeyQueueLimit)
        return;
    if (pressed)
        push(key_queue, {0, bit(index), press_hold(index), press_row(index)});
    else if (!join_release(key_queue, keys, index))
        push(key_queue, {bit(index), 0, kReleaseScans, row_of(index)});
    advance(key_queue, keys);
}

void key_queue_combination(KeyQueue& key_queue, const KeyWiring& keys, const KeyCombination& c,
                           int released)
{
    if (c.key < 0 || c.key >= kMatrixKeyCount)
        return;
    if (released != 0) {
        if (key_queue.typed.key == c.key && key_queue.typed.shift == c.shift &&
            key_queue.typed.ctrl == c.ctrl)
            lift_typed(key_queue);
    } else {
        if (static_cast<int>(key_queue.waiting.size()) >= kKeyQueueLimit)
            return;
        lift_typed(key_queue);
        const KeySet shift = bit(kShiftKey), ctrl = bit(kCtrlKey);
        const KeySet with = (c.shift ? shift : 0) | (c.ctrl ? ctrl : 0);
        const KeySet without = (c.shift ? 0 : shift) | (c.ctrl ? 0 : ctrl);
        if (!swap_with_lifted(key_queue, c, with))
            push(key_queue, {without, with | bit(c.key), press_hold(c.key), press_row(c.key)});
        key_queue.typed = c;
    }
    advance(key_queue, keys);
}

void key_queue_release_all(KeyQueue& key_queue, const KeyWiring& keys)
{
    key_queue.typed.key = kNoKey;
    if (const KeySet held = key_queue.down & ~kModifiers)
        push(key_queue, {held, 0, kReleaseScans, -1});
    if (const KeySet modifiers = key_queue.down & kModifiers)
        push(key_queue, {modifiers, 0, 0, -1});
    for (int i = kJoystickFirst; i < kKeyCount; ++i)
        key_event(keys, i, 1);
    advance(key_queue, keys);
}

void key_queue_row_read(KeyQueue& key_queue, const KeyWiring& keys, int row)
{
    if (row == 0) {
        key_queue.row0_read = true;
        key_queue.row0_at = keys.machine.irq_count;
    }
    // Reads before the first interrupt may end a scan that began before the step: not counted.
    if (!key_queue.playing || keys.machine.irq_count == key_queue.irq_at)
        return;
    if (row == 0)
        ++key_queue.row0_reads;
    if (row == key_queue.current.row)
        ++key_queue.own_reads;
    if (!key_queue.waiting.empty())
        advance(key_queue, keys);
}

void key_queue_update(KeyQueue& key_queue, const KeyWiring& keys)
{
    advance(key_queue, keys);
}

void key_queue_flush(KeyQueue& key_queue, const KeyWiring& keys)
{
    while (!key_queue.waiting.empty()) {
        const KeyStep s = key_queue.waiting.front();
        key_queue.waiting.pop_front();
        apply(key_queue, keys, s);
    }
}

int key_queue_length(const KeyQueue& key_queue)
{
    return static_cast<int>(key_queue.waiting.size());
}
