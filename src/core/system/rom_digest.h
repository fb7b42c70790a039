// The MD5 digest that names a ROM image, as 32 lower-case hexadecimal digits. The desktop and
// the headless runner take it from libmd; the web page builds its own (src/web), so that the
// core needs no library for it.
//
// Functions: rom_digest.
//
//   const std::string d = rom_digest(bytes, 16384);
//   if (d == kRomDigests[1]) ...   // the BASIC 1.1 image
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The MD5 digest of `size` bytes at `bytes`.
std::string rom_digest(const uint8_t* bytes, size_t size);
