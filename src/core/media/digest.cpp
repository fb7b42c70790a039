/*
 * Folds bytes in order into one running 64-bit value.
 */
#include "media/digest.h"

namespace {
constexpr uint64_t kDigestPrime = 0x100000001B3ull; // FNV's 64-bit prime
} // namespace

uint64_t digest_bytes(const void* bytes, size_t size, uint64_t digest)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; i++) {
        // XOR comes before the multiply; the reverse order is FNV-1, which gives other digests.
        digest ^= p[i];
        digest *= kDigestPrime;
    }
    return digest;
}
