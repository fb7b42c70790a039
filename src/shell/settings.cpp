// Placeholder until this file is written; the owner replaces it.
#include "shell/settings.h"

Settings settings = {0, 1, 0, 4000, 1, 200, 200, 4};
std::string start_dir;
