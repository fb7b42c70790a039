// Placeholder until this file is written; the owner replaces it.
#include "storage/tape.h"

TapeImage tape;
void tape_find_sync() {}
void tape_write_byte() {}
void tape_read_byte() {}
void tape_load(int) {}
void tape_load_path(const char*) {}
void tape_unload() {}
void tape_flush() {}
void tape_set_position(int32_t) {}
std::vector<std::string> tape_list_files() { return {}; }
