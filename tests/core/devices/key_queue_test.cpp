// The key queue: steps held until scanned (row 0 or the step's own row) and interrupted, taps
// shorter than a scan, bursts, repeats, releasing everything, combinations lifting the key
// before its modifiers; then the real ROM typing a BASIC line with short taps and bursts.
#include "devices/key_queue.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/keyboard.h"
#include "ef9345/screen_text.h"
#include "machine/machine.h"
#include "support/basic_boot.h"
#include "support/test_machine.h"
#include "system/key_wiring.h"

namespace {

constexpr int kA = 22, kZ = 23, kL = 43, kThree = 3, kOne = 1;

bool is_down(int index)
{
    const uint8_t code = kKeyMatrixCodes[index];
    return (machine.ports[0x80 + (code >> 4)] & (1u << (code & 7))) == 0;
}

// One frame as the ROM's input loop sees it: the interrupt, then one scan ending on row 0.
void frame(int own_row = -1)
{
    ++machine.irq_count;
    if (own_row > 0)
        key_queue_row_read(key_queue, key_wiring(vg5000), own_row);
    key_queue_row_read(key_queue, key_wiring(vg5000), 0);
}

class KeyQueueTest : public ::testing::Test {
protected:
    void SetUp() override { keymap_load(key_map, key_queue, machine, *vg5000.front_end); }
    void TearDown() override { keymap_load(key_map, key_queue, machine, *vg5000.front_end); }
};

TEST_F(KeyQueueTest, APressStaysUntilScannedTwiceOrThroughTwoInterrupts)
{
    // A tap over before any scan: down at once, held through two frames, then up.
    key_queue_key(key_queue, key_wiring(vg5000), kA, 0);
    key_queue_key(key_queue, key_wiring(vg5000), kA, 1);
    EXPECT_TRUE(is_down(kA));
    frame();
    EXPECT_TRUE(is_down(kA));
    frame();
    EXPECT_FALSE(is_down(kA));
    frame(); // the release has been read

    // A program polling in a loop: its scans count from the next interrupt on (a scan under
    // way when the key went down may have passed its row already).
    key_queue_key(key_queue, key_wiring(vg5000), kZ, 0);
    key_queue_key(key_queue, key_wiring(vg5000), kZ, 1);
    for (int i = 0; i < 10; ++i)
        key_queue_row_read(key_queue, key_wiring(vg5000), 0);
    ++machine.irq_count;
    key_queue_row_read(key_queue, key_wiring(vg5000), 0);
    EXPECT_TRUE(is_down(kZ));
    key_queue_row_read(key_queue, key_wiring(vg5000), 0);
    EXPECT_FALSE(is_down(kZ));
    frame();

    // A machine too busy to scan (the ROM echoing a character): interrupts alone end nothing
    // until a scan has seen the key; after that the second interrupt does.
    key_queue_key(key_queue, key_wiring(vg5000), kA, 0);
    key_queue_key(key_queue, key_wiring(vg5000), kA, 1);
    machine.irq_count += 3;
    key_queue_update(key_queue, key_wiring(vg5000));
    EXPECT_TRUE(is_down(kA));
    key_queue_row_read(key_queue, key_wiring(vg5000), 0);
    EXPECT_FALSE(is_down(kA));

    // Once row 0 has not been read for a while, the key's own row counts (a game reading the
    // matrix itself); a step nothing reads is given up.
    machine.irq_count += kKeyQueueGiveUp + 1;
    key_queue_update(key_queue, key_wiring(vg5000));
    key_queue_key(key_queue, key_wiring(vg5000), kA, 0);
    key_queue_key(key_queue, key_wiring(vg5000), kA, 1);
    ++machine.irq_count;
    key_queue_row_read(key_queue, key_wiring(vg5000), 7);
    key_queue_row_read(key_queue, key_wiring(vg5000), 1);
    EXPECT_TRUE(is_down(kA));
    key_queue_row_read(key_queue, key_wiring(vg5000), 1);
    EXPECT_FALSE(is_down(kA));
    machine.irq_count += kKeyQueueGiveUp;
    key_queue_update(key_queue, key_wiring(vg5000));
    key_queue_key(key_queue, key_wiring(vg5000), kZ, 0);
    key_queue_key(key_queue, key_wiring(vg5000), kZ, 1);
    machine.irq_count += kKeyQueueGiveUp - 1;
    key_queue_update(key_queue, key_wiring(vg5000));
    EXPECT_TRUE(is_down(kZ));
    ++machine.irq_count;
    key_queue_update(key_queue, key_wiring(vg5000));
    EXPECT_FALSE(is_down(kZ));
}

TEST_F(KeyQueueTest, ABurstIsPlayedInOrderOneStepAtATime)
{
    // "ALL" typed in no time: A, then L, then a gap the ROM can see, then L again.
    const int keys[] = {kA, kL, kL};
    for (int k : keys) {
        key_queue_key(key_queue, key_wiring(vg5000), k, 0);
        key_queue_key(key_queue, key_wiring(vg5000), k, 1);
    }
    EXPECT_EQ(key_queue_length(key_queue), 5);
    std::vector<std::string> seen; // what each scan finds
    for (int f = 0; f < 12; ++f) {
        ++machine.irq_count;
        std::string s = is_down(kA) ? "A" : is_down(kL) ? "L" : "-";
        seen.push_back(s);
        key_queue_row_read(key_queue, key_wiring(vg5000), kKeyMatrixCodes[kA] >> 4);
        key_queue_row_read(key_queue, key_wiring(vg5000), 0);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "A", "-", "L", "L", "-", "L", "L", "-", "-", "-",
                                              "-"}));

    // Repeated presses of a held key (host auto-repeat) are one press.
    key_queue_key(key_queue, key_wiring(vg5000), kZ, 0);
    key_queue_key(key_queue, key_wiring(vg5000), kZ, 0);
    key_queue_key(key_queue, key_wiring(vg5000), kZ, 0);
    EXPECT_EQ(key_queue_length(key_queue), 0);
    frame(2);
    frame(2);
    frame(2);
    EXPECT_TRUE(is_down(kZ)) << "held until its release";
    key_queue_key(key_queue, key_wiring(vg5000), kZ, 1);
    key_queue_key(key_queue, key_wiring(vg5000), kZ, 1);
    EXPECT_FALSE(is_down(kZ));
    EXPECT_EQ(key_queue_length(key_queue), 0);
}

TEST_F(KeyQueueTest, CombinationsSetTheirModifiersAndLiftTheKeyFirst)
{
    const KeyCombination quote{kThree, true, false}, one{kOne, false, false}, a{kA, false, true};
    key_queue_combination(key_queue, key_wiring(vg5000), quote, 0);
    EXPECT_TRUE(is_down(kThree));
    EXPECT_TRUE(is_down(kShiftKey));
    // The next character comes while the host still holds the first: the first is lifted
    // (SHIFT still down), then 1 goes down with SHIFT released and CTRL as it needs.
    key_queue_combination(key_queue, key_wiring(vg5000), one, 0);
    frame(3);
    frame(3);
    EXPECT_FALSE(is_down(kThree));
    EXPECT_TRUE(is_down(kShiftKey)) << "never a scan of 3 without its SHIFT";
    frame(3);
    EXPECT_TRUE(is_down(kOne));
    EXPECT_FALSE(is_down(kShiftKey));
    // The late release of the first character changes nothing; the second's lifts it.
    key_queue_combination(key_queue, key_wiring(vg5000), quote, 1);
    EXPECT_EQ(key_queue_length(key_queue), 0);
    key_queue_combination(key_queue, key_wiring(vg5000), one, 1);
    key_queue_combination(key_queue, key_wiring(vg5000), a, 0);
    key_queue_combination(key_queue, key_wiring(vg5000), a, 1);
    frame(2);
    frame(2);
    EXPECT_FALSE(is_down(kOne));
    frame(2);
    EXPECT_TRUE(is_down(kA));
    EXPECT_TRUE(is_down(kCtrlKey));
    frame(1);
    frame(1);
    EXPECT_FALSE(is_down(kA));
    EXPECT_TRUE(is_down(kCtrlKey));
    frame();
    EXPECT_FALSE(is_down(kCtrlKey));

    // Two characters with the same modifiers: the second key goes down as the first comes up.
    key_queue_combination(key_queue, key_wiring(vg5000), {kA, false, false}, 0);
    key_queue_combination(key_queue, key_wiring(vg5000), {kA, false, false}, 1);
    key_queue_combination(key_queue, key_wiring(vg5000), {kZ, false, false}, 0);
    key_queue_combination(key_queue, key_wiring(vg5000), {kZ, false, false}, 1);
    frame(1);
    EXPECT_TRUE(is_down(kA));
    frame(1);
    EXPECT_FALSE(is_down(kA));
    EXPECT_TRUE(is_down(kZ));
}

TEST_F(KeyQueueTest, CtrlStaysDownAWhileAfterDelta)
{
    // A quick CTRL+DELTA (DELTA let go with CTRL): the interrupt comes with the press, and
    // CTRL stays down through the next interrupts, when the ROM's routine looks at it, however
    // often the keyboard is scanned meanwhile.
    constexpr int kCtrl = 0;
    key_queue_key(key_queue, key_wiring(vg5000), kCtrl, 0);
    key_queue_key(key_queue, key_wiring(vg5000), kDeltaKey, 0);
    key_queue_key(key_queue, key_wiring(vg5000), kDeltaKey, 1);
    key_queue_key(key_queue, key_wiring(vg5000), kCtrl, 1);
    frame();
    frame();
    EXPECT_EQ(key_map.delta_down, 1);
    for (int i = 0; i < 4; ++i) {
        for (int scan = 0; scan < 5; ++scan)
            key_queue_row_read(key_queue, key_wiring(vg5000), 0);
        frame();
        EXPECT_TRUE(is_down(kCtrl)) << i;
    }
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_FALSE(is_down(kCtrl));
    EXPECT_EQ(key_map.delta_down, 0);
}

TEST_F(KeyQueueTest, ReleasingEverythingAfterTheWaitingSteps)
{
    // Keys held by the host when the window loses the keyboard: A, SHIFT, a joystick
    // direction, and a tap still waiting. The tap is played, then every key goes up.
    key_queue_key(key_queue, key_wiring(vg5000), kShiftKey, 0);
    key_queue_key(key_queue, key_wiring(vg5000), kA, 0);
    key_queue_key(key_queue, key_wiring(vg5000), 63, 0);
    EXPECT_EQ(machine.ports[0x07] & 0x01, 0) << "joystick entries are not queued";
    key_queue_combination(key_queue, key_wiring(vg5000), {kZ, false, false}, 0);
    key_queue_release_all(key_queue, key_wiring(vg5000));
    EXPECT_EQ(machine.ports[0x07], 0xFF);
    for (int f = 0; f < 20; ++f)
        frame(1);
    for (int i = 0; i < kMatrixKeyCount; ++i) {
        if (i != kDeltaKey) {
            EXPECT_FALSE(is_down(i)) << i;
        }
    }
    EXPECT_EQ(key_queue_length(key_queue), 0);

    // Flushing plays every step at once; clearing forgets them.
    key_queue_key(key_queue, key_wiring(vg5000), kA, 0);
    key_queue_key(key_queue, key_wiring(vg5000), kA, 1);
    key_queue_key(key_queue, key_wiring(vg5000), kZ, 0);
    key_queue_flush(key_queue, key_wiring(vg5000));
    EXPECT_FALSE(is_down(kA));
    EXPECT_TRUE(is_down(kZ));
    key_queue_key(key_queue, key_wiring(vg5000), kZ, 1);
    keymap_load(key_map, key_queue, machine, *vg5000.front_end);
    EXPECT_EQ(key_queue_length(key_queue), 0);
    key_queue_key(key_queue, key_wiring(vg5000), kZ, 0);
    EXPECT_TRUE(is_down(kZ)) << "the cleared queue takes a new press at once";
}

// The real ROM at its prompt, the host typing through the queue between runs of emulated time.
class KeyQueueBasicTest : public ::testing::Test {
protected:
    void SetUp() override { TARVIK_BOOT_BASIC(); }
    void TearDown() override { keymap_load(key_map, key_queue, machine, *vg5000.front_end); }

    // Emulated time in slices of 1 ms, the queue updated after each as the desktop's timer does.
    static void run_ms(int ms)
    {
        for (int i = 0; i < ms; ++i) {
            run_emulated_ms(1);
            key_queue_update(key_queue, key_wiring(vg5000));
        }
    }
    // Each character pressed for `press_ms` and the next one `gap_ms` later (0: a burst).
    static void type(const std::string& text, int press_ms, int gap_ms)
    {
        for (char ch : text) {
            KeyCombination c{};
            if (ch == '\r')
                c = {55, false, false}; // RET
            else
                ASSERT_TRUE(key_combination_for_char(static_cast<unsigned char>(ch), &c)) << ch;
            key_queue_combination(key_queue, key_wiring(vg5000), c, 0);
            run_ms(press_ms);
            key_queue_combination(key_queue, key_wiring(vg5000), c, 1);
            run_ms(gap_ms);
        }
    }
    static bool screen_has(const std::string& line)
    {
        for (const std::string& row : screen_text_rows(ef9345))
            if (row.find(line) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(KeyQueueBasicTest, ShortTapsAndBurstsArriveWhole)
{
    const std::string line = "10 PRINT \"AB$\";(1+2)*3=9;LL";
    type("10 print \"AB$\";(1+2)*3=9;ll", 12, 68); // 80 ms a key, 12 ms presses
    run_ms(500);
    EXPECT_TRUE(screen_has(line)) << screen_text_rows(ef9345)[5];
    type("\r", 12, 68);
    type("20 PRINT \"ZZ\"\r", 0, 0); // all at once
    run_ms(3000);
    EXPECT_TRUE(screen_has("20 PRINT \"ZZ\""));
    type("run\r", 30, 10);
    run_ms(1000);
    EXPECT_TRUE(screen_has("AB$-1 "));
    EXPECT_TRUE(screen_has("ZZ"));
}

TEST_F(KeyQueueBasicTest, KeysLetGoTogetherTypeOnce)
{
    // By position, as a host sends a capital: SHIFT down, N down, SHIFT up, N up within a
    // millisecond; then SHIFT and E let go in the other order; L tapped twice.
    constexpr int kN = 53, kE = 24;
    const int sequences[][4][2] = {
        {{kShiftKey, 0}, {kN, 0}, {kShiftKey, 1}, {kN, 1}},
        {{kShiftKey, 0}, {kE, 0}, {kE, 1}, {kShiftKey, 1}},
        {{kL, 0}, {kL, 1}, {kL, 0}, {kL, 1}},
    };
    for (const auto& events : sequences) {
        for (const auto& e : events)
            key_queue_key(key_queue, key_wiring(vg5000), e[0], e[1]);
        run_ms(200);
    }
    run_ms(500);
    EXPECT_TRUE(screen_has("NELL ")) << screen_text_rows(ef9345)[4]; // two taps of L are two L
    EXPECT_FALSE(screen_has("NN"));
    EXPECT_FALSE(screen_has("EE"));
}

TEST_F(KeyQueueBasicTest, AQuickCtrlDeltaStopsARunningProgram)
{
    // By position, CTRL down, DELTA tapped, CTRL up, all within a few milliseconds while a
    // program runs: BASIC restarts on a clear screen.
    type("10 GOTO 10\rRUN\r", 12, 68);
    run_ms(500);
    ASSERT_TRUE(screen_has("RUN"));
    key_queue_key(key_queue, key_wiring(vg5000), kCtrlKey, 0);
    key_queue_key(key_queue, key_wiring(vg5000), kDeltaKey, 0);
    key_queue_key(key_queue, key_wiring(vg5000), kDeltaKey, 1);
    key_queue_key(key_queue, key_wiring(vg5000), kCtrlKey, 1);
    run_ms(2000);
    EXPECT_FALSE(screen_has("RUN"))
        << screen_text_rows(ef9345)[1] << "/" << screen_text_rows(ef9345)[6];
}

// Runs the ROM's keyboard scan once with `keys` down and returns the character it reports.
uint8_t scan_with(std::initializer_list<int> keys)
{
    const Vg5000Cpu saved = cpu;
    for (int k : keys)
        key_event(key_wiring(vg5000), k, 0);
    constexpr uint16_t kBack = 0x0000; // return address: the scan is over when PC gets there
    cpu.SP = static_cast<uint16_t>(cpu.SP - 2);
    mem_write(cpu, cpu.SP, kBack & 0xFF);
    mem_write(cpu, static_cast<uint16_t>(cpu.SP + 1), kBack >> 8);
    cpu.PC = 0x02A7;
    cpu.iff = 0; // no interrupt, not halted
    for (int i = 0; i < 1000 && cpu.PC != kBack; ++i)
        z80_execute(cpu, 1);
    const uint8_t a = cpu.A;
    for (int k : keys)
        key_event(key_wiring(vg5000), k, 1);
    cpu = saved;
    return a;
}

TEST_F(KeyQueueBasicTest, EveryCharacterOfTheKeyboardHasTheCombinationTheRomReads)
{
    // Every key alone, with SHIFT and with CTRL: each printable character the ROM reports has
    // a combination, and that combination makes the ROM report it.
    int printable = 0;
    for (int k = 1; k < kMatrixKeyCount; ++k) {
        if (k == kDeltaKey || k == kShiftKey || k == 60)
            continue;
        for (int modifier : {-1, kShiftKey, kCtrlKey}) {
            const uint8_t ch = modifier < 0 ? scan_with({k}) : scan_with({modifier, k});
            if ((ch < 0x20 || ch > 0x7E) && ch != 0x1C)
                continue;
            ++printable;
            KeyCombination c{};
            ASSERT_TRUE(key_combination_for_code(ch, &c)) << "char " << int(ch) << " key " << k;
            const uint8_t again = c.shift ? scan_with({kShiftKey, c.key}) : scan_with({c.key});
            EXPECT_EQ(again, ch) << "char " << int(ch);
            EXPECT_FALSE(c.ctrl);
        }
    }
    EXPECT_GE(printable, 90);
    // Host characters: Latin-1 through the typing conversion; what the keyboard lacks is refused.
    KeyCombination c{};
    EXPECT_TRUE(key_combination_for_char(0xA3, &c)); // pound sign
    EXPECT_EQ(scan_with({kShiftKey, c.key}), 0x1C);
    for (uint32_t none : {0x7Eu, 0x7Bu, 0x5Cu, 0x60u, 0xE9u, 0x0Du, 0x09u, 0x1Cu, 0x20ACu})
        EXPECT_FALSE(key_combination_for_char(none, &c)) << none;
}

} // namespace
