// Numbers in the program's file formats, byte by byte: little-endian (snapshots, key file,
// BMP screenshots, rewrite journals) and big-endian (the settings file), 16, 32 and 64 bits.
//
// Functions: put_le16, put_le32, get_le32, put_le64, get_le64, put_be16, get_be16.
//
//   uint8_t b[4];
//   put_le32(b, 0x12345678);        // 78 56 34 12
//   int32_t v = get_le32(b);        // 0x12345678
#pragma once

#include <cstdint>

inline void put_le16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

inline void put_le32(uint8_t* at, uint32_t value)
{
    put_le16(at, value & 0xFFFF);
    put_le16(at + 2, value >> 16);
}

inline uint32_t get_le32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

inline void put_le64(uint8_t* at, uint64_t value)
{
    put_le32(at, static_cast<uint32_t>(value));
    put_le32(at + 4, static_cast<uint32_t>(value >> 32));
}

inline uint64_t get_le64(const uint8_t* at)
{
    return uint64_t(get_le32(at)) | uint64_t(get_le32(at + 4)) << 32;
}

inline void put_be16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

inline int32_t get_be16(const uint8_t* at)
{
    return (at[0] << 8) | at[1];
}
