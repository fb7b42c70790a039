// Placeholder until this file is written; the owner replaces it.
#include "shell/version.h"

const char* version_string() { return "0000.00.00"; }
