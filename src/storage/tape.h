// The K7 tape: a file of the raw bytes the ROM's cassette routines write, held in memory while
// mounted. The ROM traps read and write it a byte at a time.
//
// Functions: tape_find_sync, tape_write_byte, tape_read_byte (the traps), tape_load,
// tape_load_path, tape_unload, tape_flush, tape_set_position, tape_list_files.
//
//   tape_load_path("/home/me/game.k7");  // mount a chosen file (created empty when missing)
//   tape_set_position(0);                // rewind
//   tape_flush();                        // write a modified tape back to its file
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TapeImage {
    int32_t mounted;             // 1 while a tape is in the unit
    char path[260];              // full path of the K7 file; empty when none is mounted
    uint8_t* data;               // the tape's bytes (owned); null while unmounted
    int32_t capacity;            // bytes allocated for data
    int32_t length;              // bytes on the tape
    int32_t position;            // next byte to read or write, 0 .. length + 1
    int32_t write_protected;     // 1: writing is refused
    int32_t modified;            // 1: data differs from the file
};

extern TapeImage tape;

void tape_find_sync();
void tape_write_byte();
void tape_read_byte();
// Re-reads the file named in TapeImage.path (hard reset); interactive 1 is the menu's form,
// which needs a chosen file: the front end uses tape_load_path instead.
void tape_load(int interactive);
// The interactive mount once the user has chosen `path`.
void tape_load_path(const char* path);
void tape_unload();
void tape_flush();
void tape_set_position(int32_t n);
std::vector<std::string> tape_list_files();
