// The snapshot file format: writing the blocks, and reading, checking and applying them.
#include "system/snapshot.h"

#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/stat.h>

#include "devices/display.h"
#include "devices/key_sim.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"
#include "ef9345/screen_buffer.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/byte_order.h"
#include "media/digest.h"
#include "media/file_journal.h"
#include "media/file_replace.h"
#include "media/start_dir.h"
#include "media/tape.h"
#include "media/wav_tape.h"
#include "system/reset.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "z80/z80.h"

// The processor block is the head of Z80Cpu copied as it lies in memory.
static_assert(std::endian::native == std::endian::little, "the processor block is little-endian");

namespace {

// Offsets of the blocks; every integer is a little-endian int32.
constexpr int kOffStamp = 0;
constexpr int kOffLanguage = 4;
constexpr int kOffRomVersion = 8;
constexpr int kOffCpuKhz = 12;
constexpr int kOffZoomWidth = 16;
constexpr int kOffZoomHeight = 20;
constexpr int kOffRamTop = 24;
constexpr int kOffRam = 28;
constexpr int kOffVram = kOffRam + kRamSize;  // 49180
constexpr int kOffCpu = kOffVram + kVramSize; // 65564
constexpr int kOffVideoRegs =
    kOffCpu + int(Z80_SNAPSHOT_BYTES);                  // 65591: R0-R7, TGS, MAT, PAT, DOR, ROR
constexpr int kOffVideoStatus = kOffVideoRegs + 13;     // 65604
constexpr int kOffPalette = kOffVideoStatus + 1;        // 65605: 16 colours, then 128 spare bytes
constexpr int kOffFullScreen = kOffPalette + 192;       // 65797
constexpr int kOffReserved = kOffFullScreen + 4;        // 65801: kSoundTapeMark or 0
constexpr int kOffWriteProtected = kOffReserved + 4;    // 65805
constexpr int kOffTapeAudible = kOffWriteProtected + 4; // 65809
constexpr int kOffTapePosition = kOffTapeAudible + 4;   // 65813
constexpr int kOffTapeLength = kOffTapePosition + 4;    // 65817
constexpr int kOffTapeMounted = kOffTapeLength + 4;     // 65821
constexpr int kOffTapeModified = kOffTapeMounted + 4;   // 65825
constexpr int kOffTapePath = kOffTapeModified + 4;      // 65829
constexpr int kOffTextPath = kOffTapePath + 260;        // 66089
constexpr int kPathField = 260;
static_assert(kOffTextPath + kPathField == kSnapshotHeaderSize);
// In the spare bytes after the palette, which older versions write as zeros and never read:
// kDigestMark, then the digest (media/digest.h) of the whole file, counted with these 8
// bytes as zeros. A file that was cut or torn while being written no longer matches it.
constexpr int kOffDigestMark = kOffPalette + 64; // 65669
constexpr int kOffDigest = kOffDigestMark + 4;   // 65673
constexpr int32_t kDigestMark = 0x314D5553;      // "SUM1"

// In the reserved block: the tape block describes a sound tape — its path, and its position in
// samples in the position field, with a length of 0 and no bytes after the blocks.
constexpr int32_t kSoundTapeMark = 0x31564157; // "WAV1"

// Told when the snapshot's sound tape cannot be mounted again.
constexpr Msg kMsgSoundTapeMissing = Msg::snapshot_sound_missing;

// Spare bytes allocated after a restored tape, room for the first bytes written to it.
constexpr int32_t kRestoreSpare = 256;

// The highest RAM addresses a machine can have: standard, +16 KB, +32 KB (the frequency and
// zoom ranges are the settings' own).
constexpr int32_t kRamTops[] = {kRamTopStandard, kRamTopStandard + kRamTopStep,
                                kRamTopStandard + 2 * kRamTopStep};

void put_i32(uint8_t* at, int32_t value)
{
    put_le32(at, static_cast<uint32_t>(value));
}

int32_t get_i32(const uint8_t* at)
{
    return static_cast<int32_t>(get_le32(at));
}

void put_path(uint8_t* at, const char* path)
{
    std::memset(at, 0, kPathField);
    std::memcpy(at, path, strnlen(path, kPathField - 1));
}

bool flag(int32_t v)
{
    return v == 0 || v == 1;
}

// The state a snapshot holds, read from a file and checked before any of it is applied.
struct Restored {
    uint8_t header[kSnapshotHeaderSize]; // blocks 1 to 23 as read
    uint8_t* tape_data;                  // block 24 in a buffer of its own (null without a tape)
};

SnapshotResult check_header(const uint8_t* h, int64_t file_size)
{
    const int32_t language = get_i32(h + kOffLanguage);
    const int32_t rom_version = get_i32(h + kOffRomVersion);
    const int32_t khz = get_i32(h + kOffCpuKhz);
    const int32_t zoom_w = get_i32(h + kOffZoomWidth);
    const int32_t zoom_h = get_i32(h + kOffZoomHeight);
    const int32_t ram_top = get_i32(h + kOffRamTop);
    const uint8_t iff = h[kOffCpu + offsetof(Z80Cpu, iff)];
    const int32_t position = get_i32(h + kOffTapePosition);
    const int32_t length = get_i32(h + kOffTapeLength);
    const int32_t mounted = get_i32(h + kOffTapeMounted);
    const int32_t modified = get_i32(h + kOffTapeModified);

    const int32_t mark = get_i32(h + kOffReserved);
    const bool sound = mark == kSoundTapeMark;
    bool ok = flag(language) && flag(rom_version) && khz >= kCpuKhzMin && khz <= kCpuKhzMax &&
              zoom_w >= kZoomMin && zoom_w <= kZoomMax && zoom_h >= kZoomMin &&
              zoom_h <= kZoomMax &&
              (ram_top == kRamTops[0] || ram_top == kRamTops[1] || ram_top == kRamTops[2])
              // interrupt byte: bits 4 and 6 clear, never modes 1 and 2 at once
              && (iff & 0x50) == 0 && (iff & (IM1 | IM2)) != (IM1 | IM2) &&
              flag(get_i32(h + kOffFullScreen)) && flag(get_i32(h + kOffWriteProtected)) &&
              flag(get_i32(h + kOffTapeAudible)) && flag(mounted) && flag(modified) &&
              length >= 0 && length <= kTapeMaxLength && position >= 0 &&
              (sound ? mounted == 1 && length == 0 && modified == 0 : position <= length + 1);
    // An empty unit holds nothing: no bytes, no position, nothing to write back.
    ok = ok && (mounted == 1 || (length == 0 && position == 0 && modified == 0));
    if (!ok)
        return SnapshotResult::out_of_range;
    const char* tape_path = reinterpret_cast<const char*>(h + kOffTapePath);
    const char* text_path = reinterpret_cast<const char*>(h + kOffTextPath);
    if (std::memchr(tape_path, 0, kPathField) == nullptr ||
        std::memchr(text_path, 0, kPathField) == nullptr)
        return SnapshotResult::no_terminator;
    // A mounted tape always names its file; an empty unit names none.
    if ((mounted == 1) != (tape_path[0] != '\0'))
        return SnapshotResult::out_of_range;
    if (file_size - kSnapshotHeaderSize != length)
        return SnapshotResult::tape_length;
    return kSnapshotLoaded;
}

// Reads the whole file and checks it; on success `out` holds everything to apply.
SnapshotResult read_snapshot(const FrontEnd& front_end, const char* path, Restored& out)
{
    // A rewrite in place cut by a kill is completed before the file is judged.
    file_journal_recover(front_end, path);
    struct stat st {};
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return kSnapshotUnreadable;
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return kSnapshotUnreadable;
    SnapshotResult result = kSnapshotLoaded;
    out.tape_data = nullptr;
    if (std::fread(out.header, 1, kSnapshotHeaderSize, f) != size_t(kSnapshotHeaderSize))
        result = SnapshotResult::too_short;
    else
        result = check_header(out.header, st.st_size);
    // A sound tape has no bytes in the file.
    if (result == kSnapshotLoaded && get_i32(out.header + kOffTapeMounted) == 1 &&
        get_i32(out.header + kOffReserved) != kSoundTapeMark) {
        const int32_t length = get_i32(out.header + kOffTapeLength);
        out.tape_data = static_cast<uint8_t*>(std::calloc(size_t(length) + kRestoreSpare, 1));
        if (out.tape_data == nullptr)
            result = kSnapshotUnreadable;
        // The file must end exactly after the tape (it may have changed since stat).
        else if (std::fread(out.tape_data, 1, size_t(length), f) != size_t(length) ||
                 std::fgetc(f) != EOF)
            result = SnapshotResult::tape_length;
    }
    std::fclose(f);
    if (result == kSnapshotLoaded && get_i32(out.header + kOffDigestMark) == kDigestMark) {
        uint8_t* stored = out.header + kOffDigest;
        const uint64_t wanted = get_le64(stored);
        std::memset(stored, 0, 8);
        const int32_t length = out.tape_data != nullptr ? get_i32(out.header + kOffTapeLength) : 0;
        const uint64_t digest = digest_bytes(out.tape_data, size_t(length),
                                             digest_bytes(out.header, kSnapshotHeaderSize));
        if (digest != wanted)
            result = SnapshotResult::digest_mismatch;
    }
    if (result != kSnapshotLoaded) {
        std::free(out.tape_data);
        out.tape_data = nullptr;
    }
    return result;
}

void apply_snapshot(Vg5000& m, const Restored& r)
{
    const uint8_t* h = r.header;
    text_language = get_i32(h + kOffLanguage);
    m.config.rom_version = get_i32(h + kOffRomVersion);
    m.config.cpu_khz = get_i32(h + kOffCpuKhz);
    m.display.zoom_width = get_i32(h + kOffZoomWidth);
    m.display.zoom_height = get_i32(h + kOffZoomHeight);
    m.machine.ram_top = get_i32(h + kOffRamTop);
    m.config.ram_expansion = (m.machine.ram_top - kRamTopStandard) / kRamTopStep;

    // Applies the ROM, frequency and RAM size, and writes the current tape back if modified.
    hard_reset(m);
    front_end_refresh(*m.front_end, FrontEndView::window_size);

    std::memcpy(m.machine.ram, h + kOffRam, kRamSize);
    std::memcpy(m.ef9345.vram, h + kOffVram, kVramSize);
    std::memcpy(static_cast<Z80Cpu*>(&m.cpu), h + kOffCpu, Z80_SNAPSHOT_BYTES);
    m.cpu.WZ = 0; // the processor's latches outside the block start afresh
    m.cpu.Q = 0;
    std::memcpy(m.ef9345.reg, h + kOffVideoRegs, 8);
    m.ef9345.tgs = h[kOffVideoRegs + 8];
    m.ef9345.mat = h[kOffVideoRegs + 9];
    m.ef9345.pat = h[kOffVideoRegs + 10];
    m.ef9345.dor = h[kOffVideoRegs + 11];
    m.ef9345.ror = h[kOffVideoRegs + 12];
    m.ef9345.status = h[kOffVideoStatus];
    for (int i = 0; i < 16; i++)
        m.screen.palette[i] = static_cast<uint32_t>(get_i32(h + kOffPalette + 4 * i));
    ef9345_invalidate(m.render_tracking); // the rows on screen were drawn with the previous palette
    // The full-screen flag (checked when reading) is not applied: the window stays as the
    // user has it, so the flag and the presentation always agree.
    m.tape.write_protected = get_i32(h + kOffWriteProtected);
    m.config.tape_audible = get_i32(h + kOffTapeAudible) != 0;
    ef9345_select_mode(m.ef9345, m.render_tracking);

    // A sound tape is mounted again from its file, at its position.
    if (get_i32(h + kOffReserved) == kSoundTapeMark) {
        char path[kPathField];
        std::memcpy(path, h + kOffTapePath, kPathField);
        // Mounted protected: the file named in the snapshot was never chosen by this user.
        if (!tape_mount_sound_at(m, path, get_i32(h + kOffTapePosition)))
            front_end_post_warning(*m.front_end, kMsgSoundTapeMissing);
        std::memcpy(m.key_sim.text_path, h + kOffTextPath, kPathField);
        front_end_refresh(*m.front_end, FrontEndView::tape_protection);
        front_end_status_update(*m.front_end);
        return;
    }

    // The tape, replaced whole; no K7 file is touched.
    tape_drop_sound(m);
    std::free(m.tape.data);
    m.tape.data = r.tape_data;
    m.tape.mounted = get_i32(h + kOffTapeMounted);
    m.tape.length = get_i32(h + kOffTapeLength);
    m.tape.position = get_i32(h + kOffTapePosition);
    m.tape.modified = get_i32(h + kOffTapeModified);
    m.tape.capacity = m.tape.mounted ? m.tape.length + kRestoreSpare : 0;
    std::memcpy(m.tape.path, h + kOffTapePath, kPathField);
    // The file named in the snapshot was never chosen by this user: bytes are written there
    // (restored ones or recorded later) only once the user has agreed.
    m.tape.write_back = m.tape.mounted ? WriteBack::ask : WriteBack::allowed;
    m.tape.recorded_clock = m.machine.cycle_clock;
    m.tape.refusing = false;
    m.tape.quiet_failed = false;
    // Nothing is recorded there either before the user allows it (the lock of the tape the
    // unit held before goes with it).
    tape_set_protected(m.tape, *m.front_end,
                       m.tape.mounted || get_i32(h + kOffWriteProtected) != 0);
    std::memcpy(m.key_sim.text_path, h + kOffTextPath, kPathField);

    front_end_refresh(*m.front_end, FrontEndView::tape_counter);
    front_end_refresh(*m.front_end, FrontEndView::tape_files);
    front_end_refresh(*m.front_end, FrontEndView::tape_protection);
    front_end_refresh(*m.front_end, FrontEndView::tape_menu);
    front_end_status_update(*m.front_end);
}

} // namespace

bool snapshot_save(Vg5000& m, const char* path)
{
    std::vector<uint8_t> header(kSnapshotHeaderSize); // 65 KB: kept off the stack
    uint8_t* h = header.data();
    put_i32(h + kOffStamp, kSnapshotStamp);
    put_i32(h + kOffLanguage, text_language);
    put_i32(h + kOffRomVersion, m.config.rom_version);
    put_i32(h + kOffCpuKhz, m.config.cpu_khz);
    put_i32(h + kOffZoomWidth, m.display.zoom_width);
    put_i32(h + kOffZoomHeight, m.display.zoom_height);
    put_i32(h + kOffRamTop, m.machine.ram_top);
    std::memcpy(h + kOffRam, m.machine.ram, kRamSize);
    std::memcpy(h + kOffVram, m.ef9345.vram, kVramSize);
    std::memcpy(h + kOffCpu, &m.cpu, Z80_SNAPSHOT_BYTES);
    std::memcpy(h + kOffVideoRegs, m.ef9345.reg, 8);
    h[kOffVideoRegs + 8] = m.ef9345.tgs;
    h[kOffVideoRegs + 9] = m.ef9345.mat;
    h[kOffVideoRegs + 10] = m.ef9345.pat;
    h[kOffVideoRegs + 11] = m.ef9345.dor;
    h[kOffVideoRegs + 12] = m.ef9345.ror;
    h[kOffVideoStatus] = m.ef9345.status;
    for (int i = 0; i < 16; i++)
        put_i32(h + kOffPalette + 4 * i, static_cast<int32_t>(m.screen.palette[i]));
    put_i32(h + kOffFullScreen, m.display.full_screen);
    put_i32(h + kOffWriteProtected, m.tape.write_protected);
    put_i32(h + kOffTapeAudible, m.config.tape_audible ? 1 : 0);
    const bool sound = m.wav_tape.mounted;
    // A sound tape is named, not copied: a new recording goes to its file first.
    if (sound)
        tape_flush(m);
    const int64_t sample = wav_tape_sample(m.wav_tape);
    put_i32(h + kOffReserved, sound ? kSoundTapeMark : 0);
    const int32_t sound_position = int32_t(sample > INT32_MAX ? INT32_MAX : sample);
    put_i32(h + kOffTapePosition, sound ? sound_position : m.tape.position);
    put_i32(h + kOffTapeLength, sound ? 0 : m.tape.length);
    put_i32(h + kOffTapeMounted, m.tape.mounted);
    put_i32(h + kOffTapeModified, sound ? 0 : m.tape.modified);
    put_path(h + kOffTapePath, m.tape.path);
    put_path(h + kOffTextPath, m.key_sim.text_path);
    const size_t tape_bytes = sound ? 0 : size_t(m.tape.length);
    put_i32(h + kOffDigestMark, kDigestMark);
    put_le64(h + kOffDigest, digest_bytes(m.tape.data, tape_bytes, digest_bytes(h, header.size())));
    const FilePiece pieces[] = {{h, header.size()}, {m.tape.data, tape_bytes}};
    return file_replace(path, pieces, 2);
}

SnapshotResult snapshot_load(Vg5000& m, const char* path)
{
    const auto kept = std::make_unique<Restored>(); // 65 KB: kept off the stack
    Restored& restored = *kept;
    const SnapshotResult result = read_snapshot(*m.front_end, path, restored);
    if (result != kSnapshotLoaded)
        return result;
    // The restore replaces the tape in the unit: its recordings go to their file first. When
    // that fails they stay, and so does the whole machine (a write-back the user declined
    // does not hold the restore up).
    if (!tape_flush(m) && m.tape.write_back != WriteBack::refused) {
        std::free(restored.tape_data);
        restored.tape_data = nullptr;
        return kSnapshotTapeUnsaved;
    }
    apply_snapshot(m, restored);
    return kSnapshotLoaded;
}
