// The version text, given by the build system.
#include "text/version.h"

#ifndef TARVIK_VERSION
#define TARVIK_VERSION "0.0.0"
#endif

const char* version_string()
{
    return TARVIK_VERSION;
}
