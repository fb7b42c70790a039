// Placeholder until this file is written; the owner replaces it.
#include "host/screen_buffer.h"

ScreenBuffer screen;
void palette_build() {}
