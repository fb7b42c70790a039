// The MD5 digest of a ROM image, through libmd.
#include "system/rom_digest.h"

#include <md5.h>

std::string rom_digest(const uint8_t* bytes, size_t size)
{
    char digest[MD5_DIGEST_STRING_LENGTH];
    MD5Data(bytes, size, digest);
    return digest;
}
