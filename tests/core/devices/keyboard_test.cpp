// Key mapping: every default key at its matrix bit, shared shift, held keys and DELTA, key
// file lengths and writing, joystick thresholds and buttons.
#include "devices/keyboard.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/front_end.h"
#include "machine/machine.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "system/key_wiring.h"

namespace {

// The matrix as the keyboard is wired, by row (port 0x80 + row) and bit 0 first; empty: no key.
// Written from the wiring, independently of the per-key table of the program.
// clang-format off
const char* const kWiring[8][8] = {
    {"LIST", "", "MAJ", "GAUCHE", "DROITE", "BAS", "CTRL", "INS"},
    {"RUN", "Q", "ESPACE", "MINUSCULE", "", "RET", "HAUT", "A"},
    {"W", "X", "C", "V", "B", "1", ":", "Z"},
    {"S", "E", "3", "4", "5", "6", "2", ";"},
    {"\xF7", "\xD7", "F", "G", "U", "I", "O", "P"},
    {"", "0", "]", "..", ",", "7", "8", "9"},
    {"-", "+", "R", "T", "Y", "<", "PRT", "D"},
    {"=", "EFF", "N", "J", "H", "K", "L", "M"},
};
// clang-format on

// The ten input bytes: rows 0-7, then joystick 0 and 1.
std::vector<uint8_t> input_bytes()
{
    std::vector<uint8_t> b(machine.ports + 0x80, machine.ports + 0x88);
    b.push_back(machine.ports[0x07]);
    b.push_back(machine.ports[0x08]);
    return b;
}

std::vector<uint8_t> le_codes(const std::vector<int32_t>& codes)
{
    std::vector<uint8_t> b;
    for (int32_t c : codes)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(c) >> (8 * i)));
    return b;
}

class Keyboard : public ::testing::Test {
protected:
    ScratchDir dir;
    void SetUp() override
    {
        std::memset(machine.ports, 0, sizeof machine.ports);
        keymap_load(key_map, key_queue, machine, *vg5000.front_end);
    }
};

TEST_F(Keyboard, EveryDefaultKeyReachesItsInputBit)
{
    const std::vector<uint8_t> idle(10, 0xFF);
    ASSERT_EQ(input_bytes(), idle);
    for (int i = 0; i < kKeyCount; ++i) {
        SCOPED_TRACE(std::string("key ") + kKeyNames[i]);
        if (i == kDeltaKey || kDefaultKeyCodes[i] == 0)
            continue;
        std::vector<uint8_t> expected = idle;
        if (i < kMatrixKeyCount) {
            std::string name = kKeyNames[i];
            if (name == "MAJ GAUCHE" || name == "MAJ DROITE")
                name = "MAJ";
            int found = 0;
            for (int r = 0; r < 8; ++r)
                for (int b = 0; b < 8; ++b)
                    if (name == kWiring[r][b]) {
                        expected[r] &= static_cast<uint8_t>(~(1u << b));
                        ++found;
                    }
            ASSERT_EQ(found, 1);
        } else {
            const int j = i - kMatrixKeyCount;
            expected[8 + j / 6] &= static_cast<uint8_t>(~(1u << (j % 6)));
        }
        key_event(key_wiring(vg5000),
                  keymap_index(key_map, static_cast<unsigned>(kDefaultKeyCodes[i])), 0);
        EXPECT_EQ(input_bytes(), expected);
        key_event(key_wiring(vg5000),
                  keymap_index(key_map, static_cast<unsigned>(kDefaultKeyCodes[i])), 1);
        EXPECT_EQ(input_bytes(), idle);
    }
    // The shown codes: row * 16 + bit, DELTA none, joysticks 0x80-0x8B.
    EXPECT_EQ(kKeyMatrixCodes[kDeltaKey], kNoMatrixPosition);
    EXPECT_EQ(kKeyMatrixCodes[63], 0x80);
    EXPECT_EQ(kKeyMatrixCodes[74], 0x8B);
    EXPECT_EQ(kDefaultKeyCodes[21], 0x147); // LIST on Home
}

TEST_F(Keyboard, BothShiftKeysShareOneBit)
{
    key_event(key_wiring(vg5000), keymap_index(key_map, 0x02A), 0); // left Shift
    key_event(key_wiring(vg5000), keymap_index(key_map, 0x036), 0); // right Shift
    EXPECT_EQ(machine.ports[0x80], 0xFB);
    key_event(key_wiring(vg5000), keymap_index(key_map, 0x036), 1);
    EXPECT_EQ(machine.ports[0x80], 0xFF); // the VG5000 shift is up although left is held
}

TEST_F(Keyboard, HeldKeyStaysDownAndDeltaRaisesOneInterruptPerPress)
{
    for (int i = 0; i < 3; ++i)
        key_event(key_wiring(vg5000), keymap_index(key_map, 0x010), 0); // A, repeated downs
    EXPECT_EQ(machine.ports[0x81], 0x7F);
    key_event(key_wiring(vg5000), keymap_index(key_map, 0x010), 1);
    EXPECT_EQ(machine.ports[0x81], 0xFF);

    machine.ram_top = 0x7FFF;
    machine_map_memory(machine, cpu);
    cpu.PC = 0x1234;
    cpu.SP = 0x7000;
    for (int i = 0; i < 3; ++i)
        key_event(key_wiring(vg5000), keymap_index(key_map, 0x00E), 0); // Backspace = DELTA, held
    EXPECT_EQ(cpu.PC, 0x0066);
    EXPECT_EQ(cpu.SP, 0x6FFE); // one return address pushed
    EXPECT_EQ(input_bytes(), std::vector<uint8_t>(10, 0xFF));
    key_event(key_wiring(vg5000), keymap_index(key_map, 0x00E), 1);
    EXPECT_EQ(cpu.SP, 0x6FFE); // the release requests nothing
    key_event(key_wiring(vg5000), keymap_index(key_map, 0x00E), 0);
    EXPECT_EQ(cpu.SP, 0x6FFC); // a new press, a new interrupt
    key_event(key_wiring(vg5000), keymap_index(key_map, 0x00E), 1);
}

TEST_F(Keyboard, UnmappedCodesAndIndexesChangeNothing)
{
    key_event(key_wiring(vg5000), keymap_index(key_map, 0x010), 0);
    const std::vector<uint8_t> before(machine.ports, machine.ports + 256);
    key_event(key_wiring(vg5000), keymap_index(key_map, 0x059),
              1); // a PC key the map does not name
    key_event(key_wiring(vg5000), keymap_index(key_map, 0x059), 0);
    key_event(key_wiring(vg5000), keymap_index(key_map, 0x000),
              0); // 0 marks the unmapped BOUTON2 entries: matches nothing
    key_event(key_wiring(vg5000), -1, 0);
    key_event(key_wiring(vg5000), kKeyCount, 0);
    joystick_move(machine, 0, 0, 0);
    joystick_button(machine, 3, 0);
    EXPECT_EQ(std::vector<uint8_t>(machine.ports, machine.ports + 256), before);
    // Bits above the 9-bit code (repeat count, transition flags of the host message) are ignored.
    key_event(key_wiring(vg5000), keymap_index(key_map, 0xC010), 1);
    EXPECT_EQ(machine.ports[0x81], 0xFF);
}

TEST_F(Keyboard, DuplicateCodeReachesTheLowerIndexOnly)
{
    key_map.codes[30] = 0x010; // "O" given the code of "A" (index 22)
    key_event(key_wiring(vg5000), keymap_index(key_map, 0x010), 0);
    EXPECT_EQ(machine.ports[0x81], 0x7F); // A
    EXPECT_EQ(machine.ports[0x84], 0xFF); // O untouched
}

TEST_F(Keyboard, KeyFileOverDefaults)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<int32_t> expected_head; // codes expected from index 0; the rest default
        int head_from_file;                 // entries taken from the file
    };
    std::vector<int32_t> long_codes;
    for (int i = 0; i < kKeyCount; ++i)
        long_codes.push_back(0x100 + i);
    std::vector<uint8_t> long_file = le_codes(long_codes);
    long_file.resize(400, 0x7E);
    // clang-format off
    const std::vector<Case> cases = {
        {"8 bytes: entries 0 and 1", le_codes({0x111, -5}), {0x111, -5}, 2},
        {"5 bytes: entry 1 keeps its upper bytes", {0x44, 0x33, 0x22, 0x11, 0x77}, {0x11223344, 0x077}, 2},
        {"400 bytes: read up to byte 300", long_file, long_codes, kKeyCount},
        {"empty file", {}, {}, 0},
    };
    // clang-format on
    static std::vector<Msg> warnings;
    static FrontEnd keeping = kSilentFrontEnd;
    keeping.post_warning = [](void*, Msg m) { warnings.push_back(m); };
    front_end = &keeping;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("tarvik.key", c.file);
        machine.ports[0x81] = 0x00;
        warnings.clear();
        keymap_load(key_map, key_queue, machine, *vg5000.front_end);
        // A file of the wrong size is said, once: the next reset reads it without a word.
        EXPECT_EQ(warnings, std::vector<Msg>{Msg::key_file_wrong_size});
        keymap_load(key_map, key_queue, machine, *vg5000.front_end);
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_EQ(machine.ports[0x81], 0xFF);
        for (int i = 0; i < kKeyCount; ++i)
            EXPECT_EQ(key_map.codes[i],
                      i < c.head_from_file ? c.expected_head[i] : kDefaultKeyCodes[i])
                << "index " << i;
    }
    std::remove("tarvik.key");
    warnings.clear();
    keymap_load(key_map, key_queue, machine, *vg5000.front_end);
    EXPECT_EQ(keymap_is_default(key_map), 1);
    // No file, or one of the right size, says nothing.
    ASSERT_EQ(keymap_save(key_map), 1);
    keymap_load(key_map, key_queue, machine, *vg5000.front_end);
    EXPECT_TRUE(warnings.empty());
    front_end = &kSilentFrontEnd;
}

TEST_F(Keyboard, KeyFileWriteAndDelete)
{
    key_map.codes[0] = 0x147;
    key_map.codes[74] = -2;
    EXPECT_EQ(keymap_is_default(key_map), 0);
    ASSERT_EQ(keymap_save(key_map), 1);
    const std::vector<uint8_t> saved = read_file("tarvik.key");
    ASSERT_EQ(saved.size(), 300u);
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + 8),
              (std::vector<uint8_t>{0x47, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}));
    EXPECT_EQ(std::vector<uint8_t>(saved.end() - 4, saved.end()),
              (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    keymap_load(key_map, key_queue, machine, *vg5000.front_end);
    EXPECT_EQ(key_map.codes[0], 0x147);
    EXPECT_EQ(key_map.codes[74], -2);

    // A write that cannot complete (the key file's name is taken by a directory) fails and
    // leaves that directory as it was.
    std::filesystem::rename("tarvik.key", "tarvik.key.saved");
    std::filesystem::create_directory("tarvik.key");
    key_map.codes[0] = 0x001;
    EXPECT_EQ(keymap_save(key_map), 0);
    EXPECT_TRUE(std::filesystem::is_directory("tarvik.key"));
    std::filesystem::remove("tarvik.key");
    std::filesystem::rename("tarvik.key.saved", "tarvik.key");
    EXPECT_EQ(read_file("tarvik.key"), saved);

    EXPECT_EQ(keymap_delete_file(), 1);
    EXPECT_FALSE(std::filesystem::exists("tarvik.key"));
    EXPECT_EQ(keymap_delete_file(), 1); // nothing to delete
    keymap_load(key_map, key_queue, machine, *vg5000.front_end);
    EXPECT_EQ(keymap_is_default(key_map), 1);
}

TEST_F(Keyboard, JoystickThresholdsAndButtons)
{
    struct Case {
        unsigned x, y;
        uint8_t expected; // joystick byte; bit 0 N, 1 E, 2 S, 3 W (active low)
    };
    // clang-format off
    const Case cases[] = {
        {32767, 32767, 0xFF},
        {27767, 32767, 0xF7},   // west at the limit
        {27768, 32767, 0xFF},
        {37767, 32767, 0xFF},   // neither west nor east
        {37768, 32767, 0xFD},   // east
        {32767, 27767, 0xFE},   // north
        {32767, 37768, 0xFB},   // south
        {0, 0, 0xF6},           // north-west
        {65535, 65535, 0xF9},   // south-east
    };
    // clang-format on
    for (const Case& c : cases) {
        joystick_move(machine, 1, c.x, c.y);
        EXPECT_EQ(machine.ports[0x07], c.expected) << c.x << "," << c.y;
        EXPECT_EQ(machine.ports[0x08], 0xFF);
    }
    joystick_move(machine, 2, 0, 65535);  // host joystick 2 is joystick byte 0x08
    EXPECT_EQ(machine.ports[0x08], 0xF3); // west and south
    joystick_button(machine, 2, 0);
    EXPECT_EQ(machine.ports[0x08], 0xE3);
    joystick_move(machine, 2, 32767, 32767); // moving leaves the button held
    EXPECT_EQ(machine.ports[0x08], 0xEF);
    joystick_button(machine, 2, 1);
    EXPECT_EQ(machine.ports[0x08], 0xFF);

    // Button 2 only through the key map; bits 6 and 7 never change.
    key_event(key_wiring(vg5000), 68, 0);
    EXPECT_EQ(machine.ports[0x07], 0xDF & 0xF9);
    key_event(key_wiring(vg5000), 68, 1);
    joystick_move(machine, 1, 32767, 32767);
    EXPECT_EQ(machine.ports[0x07], 0xFF);
}

} // namespace
