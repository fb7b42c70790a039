// Fuzz target: keymap_load on an arbitrary "tarvik.key".
//
// The key map must be the default map's bytes with the file's first bytes (at most 300) over
// them, every key and joystick released; saving writes the 300 bytes that load back to the
// same map; PC key events on any map only touch the ten key and joystick bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "devices/keyboard.h"
#include "fuzz/fuzz_support.h"
#include "machine/machine.h"
#include "support/test_machine.h"
#include "system/key_wiring.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_scratch_dir(); // the current directory, where tarvik.key is read
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write_file("tarvik.key", data, size);
    std::memset(machine.ports, 0x5A, sizeof machine.ports);
    keymap_load(key_map, key_queue, machine, *vg5000.front_end);

    uint8_t expected[kKeyFileSize];
    for (int i = 0; i < kKeyCount; i++)
        for (int b = 0; b < 4; b++)
            expected[4 * i + b] =
                static_cast<uint8_t>(static_cast<uint32_t>(kDefaultKeyCodes[i]) >> (8 * b));
    std::memcpy(expected, data, size < sizeof expected ? size : sizeof expected);
    for (int i = 0; i < kKeyCount; i++) {
        const uint32_t code = expected[4 * i] | expected[4 * i + 1] << 8 |
                              expected[4 * i + 2] << 16 | uint32_t(expected[4 * i + 3]) << 24;
        FUZZ_CHECK(key_map.codes[i] == static_cast<int32_t>(code));
    }
    for (int p = 0x80; p <= 0x87; p++)
        FUZZ_CHECK(machine.ports[p] == 0xFF);
    FUZZ_CHECK(machine.ports[0x07] == 0xFF && machine.ports[0x08] == 0xFF);

    // Key events, pressed then released: of every code the file changed, of one key it left as
    // it was (picked by the last byte) and of a few codes the map may not hold. A changed code
    // that another key also has finds the first of them, as the default codes do; pressing
    // every unchanged key of every input would only repeat the same events.
    uint8_t others[256];
    std::memcpy(others, machine.ports, sizeof others);
    const int picked = size > 0 ? data[size - 1] % kKeyCount : 0;
    for (int i = 0; i < kKeyCount + 4; i++) {
        if (i < kKeyCount && i != picked && key_map.codes[i] == kDefaultKeyCodes[i])
            continue;
        const unsigned code = i < kKeyCount ? static_cast<unsigned>(key_map.codes[i]) : 0x1FFu * i;
        key_event(key_wiring(vg5000), keymap_index(key_map, code), 0);
        key_event(key_wiring(vg5000), keymap_index(key_map, code), 1);
    }
    for (int p = 0; p < 256; p++)
        if (p != 0x07 && p != 0x08 && (p < 0x80 || p > 0x87))
            FUZZ_CHECK(machine.ports[p] == others[p]);
    for (int p = 0x80; p <= 0x87; p++)
        FUZZ_CHECK(machine.ports[p] == 0xFF); // every press was followed by its release

    // Saved and loaded again: the same map, 300 bytes on disk.
    int32_t map[kKeyCount];
    std::memcpy(map, key_map.codes, sizeof map);
    FUZZ_CHECK(keymap_save(key_map) == 1);
    FUZZ_CHECK(read_file("tarvik.key") == std::vector<uint8_t>(expected, expected + kKeyFileSize));
    keymap_load(key_map, key_queue, machine, *vg5000.front_end);
    FUZZ_CHECK(std::memcmp(map, key_map.codes, sizeof map) == 0);
    return 0;
}
