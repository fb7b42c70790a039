// The machine's configuration: which BASIC ROM runs, how much RAM answers, the processor clock
// and whether the ROM's own bit output runs while a byte is written to tape. The settings file
// keeps it between runs; the settings dialog, the headless runner's options and snapshots change
// it. Nothing of the desktop (language, zoom, volume, window) lives here.
//
// Functions: none; the record and its defaults.
//
//   config = kMachineConfigDefaults;   // Basic 1.1, 16 KB, 4000 kHz, tape audible
//   config.cpu_khz = 8000;             // then scheduler_apply_frequency()
//   machine_select_ram(machine, cpu, config); // after ram_expansion changed
#pragma once

#include <cstdint>

struct MachineConfig {
    int32_t rom_version;   // 0 Basic 1.0, 1 Basic 1.1
    int32_t ram_expansion; // 0 standard 16 KB, 1 +16 KB, 2 +32 KB
    int32_t cpu_khz;       // processor clock in kHz, kCpuKhzMin-kCpuKhzMax
    bool tape_audible;     // the ROM's own bit output runs after a byte is written to tape
};

// Accepted range of the processor clock.
constexpr int32_t kCpuKhzMin = 400;
constexpr int32_t kCpuKhzMax = 40000;

inline constexpr MachineConfig kMachineConfigDefaults = {1, 0, 4000, true};
