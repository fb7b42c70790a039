// The replay file (.tvr): a session recorded as its inputs, to be played back exactly. It holds
// a version, the machine's configuration, the digests (MD5) of the ROM images it ran on, where
// it starts (a whole machine state, or power-on: a hard reset of that configuration), and
// every input with the processor cycle (Machine.cycle_clock) it came at: keys by position and
// by character, keys pressed at once, joystick bytes, text typed, tapes mounted (path and the
// digest of the file's bytes), resets, the typing windows, key-queue updates and the picture's
// drawing turned off or on that the front end made; and every emulated second a checkpoint with a
// digest of each part of the machine's state, so that a playback that parts from the recording can
// say where. The file ends with a digest of all that comes before it.
//
// Functions: replay_file_bytes, replay_file_parse, replay_file_write, replay_file_read.
//
//   ReplayFile f;  f.config = ...;  f.events.push_back({cycle, ReplayEventKind::key, 12, 0});
//   replay_file_write(f, "game.tvr");
//   if (replay_file_read("game.tvr", g) == ReplayFileResult::read) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file's extension, with its dot.
inline constexpr const char* kReplayExtension = ".tvr";
// The layout's version; a file of another version is refused.
inline constexpr uint32_t kReplayVersion = 1;
// Digests in a checkpoint: one per part of the machine state (system/machine_state.h).
inline constexpr size_t kReplayCheckpointDigests = 8;

enum class ReplayEventKind : uint8_t {
    key,          // a key by position into the key queue: a = key index, b = released
    character,    // a key by character into the key queue: a = key, b = SHIFT, c = CTRL,
                  // d = released
    key_event,    // a key pressed or released at once: a = key index, b = released
    joystick,     // a joystick's byte: a = 0 or 1, b = the byte
    release_all,  // every key and joystick input released
    text,         // text given to the typing engine: text = its bytes, a = its burst (0: kept)
    tape,         // a tape mounted: text = its path, digest = the digest of its file's bytes
    reset,        // a hard reset
    checkpoint,   // an emulated second: parts = the digest of each part of the state
    typing_begin, // the front end opened a typing window (key_sim_begin)
    typing_end,   // and closed it (key_sim_end)
    queue_update, // the front end played the key steps nothing read (key_queue_update)
    drawing,      // the front end turned the picture's drawing off or on: a = on
};
inline constexpr uint8_t kReplayEventKinds = 13;

struct ReplayEvent {
    int64_t cycle = 0;                             // Machine.cycle_clock when it came
    ReplayEventKind kind = ReplayEventKind::key;   // what it is
    int32_t a = 0, b = 0, c = 0, d = 0;            // its numbers (see the kinds)
    std::string text;                              // its text or path
    uint64_t digest = 0;                           // a tape's digest
    uint64_t parts[kReplayCheckpointDigests] = {}; // a checkpoint's digests
};

struct ReplayFile {
    // The machine's configuration (MachineConfig).
    int32_t rom_version = 1;
    int32_t ram_expansion = 0;
    int32_t cpu_khz = 4000;
    bool tape_audible = false;
    std::string rom_digests[2]; // MD5 of the images 1.0 and 1.1 it ran on ("" when absent)
    // Where it starts: empty, power-on; else a whole machine state (system/machine_state.h).
    std::vector<uint8_t> start_state;
    std::vector<ReplayEvent> events; // by cycle, in the order they came
    int64_t end_cycle = 0;           // where the recording stopped
};

// What reading a file gave.
enum class ReplayFileResult {
    read,       // every field read and checked
    unreadable, // the file could not be read
    foreign,    // not a replay (no magic)
    version,    // another version's layout
    damaged,    // cut, digest wrong, or a value out of range
};

// The file's bytes.
std::vector<uint8_t> replay_file_bytes(const ReplayFile& f);
// Reads `size` bytes into `out`; `out` is changed only when the result is `read`.
ReplayFileResult replay_file_parse(const uint8_t* bytes, size_t size, ReplayFile& out);
// Writes the file through file_replace (a failure leaves an old file intact).
bool replay_file_write(const ReplayFile& f, const char* path);
// Reads and checks the whole file at `path`.
ReplayFileResult replay_file_read(const char* path, ReplayFile& out);
