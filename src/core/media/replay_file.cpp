// The replay file: little-endian fields, strings and byte runs with their length first.
#include "media/replay_file.h"

#include <cstring>

#include "media/digest.h"
#include "media/file_read.h"
#include "media/file_replace.h"

namespace {

constexpr uint8_t kMagic[8] = {'T', 'A', 'R', 'V', 'I', 'K', 'r', 'p'};
constexpr int64_t kMaxReplayFile = int64_t(512) << 20;
constexpr size_t kMaxText = size_t(64) << 20;

// Appends the low n bytes of v, lowest first: v = 0x0102 with n = 4 gives 02 01 00 00.
void put(std::vector<uint8_t>& out, uint64_t v, size_t n)
{
    for (size_t i = 0; i < n; i++)
        out.push_back(uint8_t(v >> (8 * i)));
}

void put_run(std::vector<uint8_t>& out, const void* p, size_t n)
{
    put(out, n, 4);
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

// Takes fields from the front of the bytes; ok turns false at the first one missing.
struct Take {
    // Both point into the caller's bytes, which must outlive the Take; at moves towards end as
    // fields are taken.
    const uint8_t* at;
    const uint8_t* end;
    bool ok = true;
    uint64_t number(size_t n)
    {
        // After one failure each later read gives 0 and moves nothing, so a caller can take
        // several fields in a row and test ok once.
        if (!ok || size_t(end - at) < n) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < n; i++)
            v |= uint64_t(at[i]) << (8 * i);
        at += n;
        return v;
    }
    int32_t i32() { return int32_t(uint32_t(number(4))); }
    template <class C>
    void run(C& c, size_t limit)
    {
        const uint64_t n = number(4);
        // The length is compared with the bytes left before anything is copied, so a false one
        // neither allocates memory nor reads past end.
        if (!ok || n > limit || n > size_t(end - at)) {
            ok = false;
            return;
        }
        c.assign(at, at + n);
        at += n;
    }
};

} // namespace

// The fields carry no tags: replay_file_parse must take them in the same order and widths, so a
// change to one function needs the same change in the other.
std::vector<uint8_t> replay_file_bytes(const ReplayFile& f)
{
    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
    put(out, kReplayVersion, 4);
    put(out, uint32_t(f.rom_version), 4);
    put(out, uint32_t(f.ram_expansion), 4);
    put(out, uint32_t(f.cpu_khz), 4);
    put(out, f.tape_audible ? 1 : 0, 1);
    for (const std::string& d : f.rom_digests)
        put_run(out, d.data(), d.size());
    put_run(out, f.start_state.data(), f.start_state.size());
    put(out, f.events.size(), 4);
    for (const ReplayEvent& e : f.events) {
        put(out, uint64_t(e.cycle), 8);
        put(out, uint8_t(e.kind), 1);
        switch (e.kind) {
        case ReplayEventKind::text:
        case ReplayEventKind::tape:
            put_run(out, e.text.data(), e.text.size());
            put(out, e.digest, 8);
            break;
        case ReplayEventKind::checkpoint:
            for (uint64_t p : e.parts)
                put(out, p, 8);
            break;
        default:
            for (int32_t v : {e.a, e.b, e.c, e.d})
                put(out, uint32_t(v), 4);
        }
    }
    put(out, uint64_t(f.end_cycle), 8);
    // The digest covers all bytes put so far, magic and version included, so it has to be the last
    // field.
    put(out, digest_bytes(out.data(), out.size()), 8);
    return out;
}

ReplayFileResult replay_file_parse(const uint8_t* bytes, size_t size, ReplayFile& out)
{
    if (size < sizeof kMagic || std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
        return ReplayFileResult::foreign;
    // Magic, version and digest need 8 + 4 + 8 = 20 bytes; in a shorter file the reads below could
    // overlap or leave the buffer.
    if (size < sizeof kMagic + 4 + 8)
        return ReplayFileResult::damaged;
    // The end stops before the 8 digest bytes, so no field can be taken out of them.
    Take t{bytes + sizeof kMagic, bytes + size - 8};
    // The version is tested before the digest, so a file with another layout is reported as such
    // and not as damaged.
    if (t.number(4) != kReplayVersion)
        return ReplayFileResult::version;
    uint64_t trailer = 0;
    for (size_t i = 0; i < 8; i++)
        trailer |= uint64_t(bytes[size - 8 + i]) << (8 * i);
    if (digest_bytes(bytes, size - 8) != trailer)
        return ReplayFileResult::damaged;

    // Fields are gathered in a local and moved to the caller's object only after the last check,
    // which keeps that object unchanged on each early return.
    ReplayFile f;
    f.rom_version = t.i32();
    f.ram_expansion = t.i32();
    f.cpu_khz = t.i32();
    const uint64_t audible = t.number(1);
    f.tape_audible = audible == 1;
    for (std::string& d : f.rom_digests)
        t.run(d, 64);
    t.run(f.start_state, size);
    const uint64_t count = t.number(4);
    // Every event takes at least 9 bytes: a count beyond the bytes left is a lie.
    bool good = t.ok && audible <= 1 && (f.rom_version == 0 || f.rom_version == 1) &&
                f.ram_expansion >= 0 && f.ram_expansion <= 2 && f.cpu_khz > 0 &&
                count <= size_t(t.end - t.at) / 9;
    // Only a checked count sizes the vector: with 90 bytes left, at most 10 events are made.
    if (good)
        f.events.resize(count);
    // The lowest value lets the first event have any cycle. Later events may share a cycle but not
    // go back.
    int64_t last = INT64_MIN;
    for (size_t i = 0; good && i < f.events.size(); i++) {
        ReplayEvent& e = f.events[i];
        e.cycle = int64_t(t.number(8));
        const uint64_t kind = t.number(1);
        // A kind out of range still passes through the default branch below, but good is already
        // false, so the loop ends and the file counts as damaged.
        good = t.ok && kind < kReplayEventKinds && e.cycle >= last;
        last = e.cycle;
        e.kind = ReplayEventKind(kind);
        switch (e.kind) {
        case ReplayEventKind::text:
        case ReplayEventKind::tape:
            t.run(e.text, kMaxText);
            e.digest = t.number(8);
            // A tape must have a path, while typed text may be empty; a zero byte is refused in
            // both.
            good = good && (e.kind == ReplayEventKind::text || !e.text.empty()) &&
                   e.text.find('\0') == std::string::npos;
            break;
        case ReplayEventKind::checkpoint:
            for (uint64_t& p : e.parts)
                p = t.number(8);
            break;
        default:
            e.a = t.i32(), e.b = t.i32(), e.c = t.i32(), e.d = t.i32();
        }
        good = good && t.ok;
    }
    f.end_cycle = int64_t(t.number(8));
    // The fields must end exactly where the digest begins, so leftover bytes are damage too, as is
    // a recording that stops before its last event.
    if (!good || !t.ok || t.at != t.end || f.end_cycle < last)
        return ReplayFileResult::damaged;
    out = std::move(f);
    return ReplayFileResult::read;
}

bool replay_file_write(const ReplayFile& f, const char* path)
{
    const std::vector<uint8_t> bytes = replay_file_bytes(f);
    const FilePiece piece = {bytes.data(), bytes.size()};
    return file_replace(path, &piece, 1);
}

ReplayFileResult replay_file_read(const char* path, ReplayFile& out)
{
    std::vector<uint8_t> bytes;
    const FileRead r = file_read_whole(path, kMaxReplayFile, bytes);
    if (r != FileRead::read)
        return r == FileRead::cut ? ReplayFileResult::damaged : ReplayFileResult::unreadable;
    return replay_file_parse(bytes.data(), bytes.size(), out);
}
