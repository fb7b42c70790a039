// Placeholder until this file is written; the owner replaces it.
#include "shell/messages.h"

const char* message_text(int) { return "?"; }
