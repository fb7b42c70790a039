// Placeholder until this file is written; the owner replaces it.
#include "machine/rom_images.h"

std::vector<std::string> rom_search_dirs(const char*) { return {}; }
RomLoadReport rom_load_images(const char*) { return {{false, false}, "not built yet"}; }
