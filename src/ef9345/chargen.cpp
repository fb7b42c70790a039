// Placeholder until this file is written; the owner replaces it.
#include "ef9345/chargen.h"

const uint8_t chargen[8192] = {};
uint8_t accent_sets[8192];
void ef9345_build_charsets() {}
