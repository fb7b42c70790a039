// A 64-bit digest of bytes (FNV-1a), for telling a file that was cut or torn while being
// written from the one that was meant: snapshots carry one, rewrite journals carry two. It
// finds accidents, not forgeries. A digest can be carried on over several runs of bytes.
//
// Functions: digest_bytes.
//
//   uint64_t d = digest_bytes(header, 32);
//   d = digest_bytes(data, length, d);   // the digest of header then data
#pragma once

#include <cstddef>
#include <cstdint>

// The digest of no bytes: where every digest starts.
constexpr uint64_t kDigestStart = 0xCBF29CE484222325ull;

// The digest of `size` bytes following those already digested into `digest`.
uint64_t digest_bytes(const void* bytes, size_t size, uint64_t digest = kDigestStart);
