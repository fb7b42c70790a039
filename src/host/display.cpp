/*
 * Defines the single shared Display; static storage starts full_screen at 0.
 */
#include "host/display.h"

Display display;
