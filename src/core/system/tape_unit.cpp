// Mounting, unmounting, writing back and moving the tape of a machine.
#include "system/tape_unit.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <sys/stat.h>

#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/cassette.h"
#include "media/file_replace.h"
#include "media/sound_file.h"
#include "media/tape.h"
#include "media/wav_tape.h"
#include "system/vg5000.h"

namespace {

// Spare bytes allocated after a mounted file's content, room for the first recordings.
constexpr int32_t kMountSpare = 4096;

// Message numbers used here.
constexpr Msg kMsgOpenError = Msg::tape_open_error;
constexpr MsgWith kMsgConfirmWriteBack = MsgWith::tape_write_back_question;
constexpr Msg kMsgReadOnly = Msg::tape_file_read_only;         // "The K7 file is read-only: ..."
constexpr Msg kMsgWrittenInPlace = Msg::tape_written_in_place; // "... rewritten in place."
constexpr Msg kMsgQuietWriteFailed = Msg::tape_quiet_write_failed;

enum class Flush { done, failed, declined };

void tape_kind_changed(Vg5000& m)
{
    if (m.on_tape_kind_change != nullptr)
        m.on_tape_kind_change(m);
}

void show_tape_views(Vg5000& m)
{
    front_end_refresh(*m.front_end, FrontEndView::tape_counter);
    front_end_refresh(*m.front_end, FrontEndView::tape_files);
    front_end_refresh(*m.front_end, FrontEndView::tape_protection);
}

// Forgets the bytes and empties the unit's fields (path and write protection excepted).
void release_data(Vg5000& m)
{
    tape_drop_lock(m.tape);
    m.tape.refusing = false;
    m.tape.quiet_failed = false;
    std::free(m.tape.data);
    m.tape.data = nullptr;
    m.tape.mounted = false;
    m.tape.capacity = 0;
    m.tape.length = 0;
    m.tape.position = 0;
    m.tape.modified = false;
    if (m.wav_tape.mounted) {
        wav_tape_release(m.wav_tape);
        tape_kind_changed(m);
    }
}

// Puts the sound tape `signal` read from `path` in the unit, in place of what was there.
void mount_sound(Vg5000& m, const char* path, TapeSignal&& signal, bool recordable)
{
    release_data(m);
    if (path != m.tape.path)
        std::snprintf(m.tape.path, sizeof m.tape.path, "%s", path);
    m.tape.mounted = true;
    m.tape.write_back = WriteBack::allowed;
    wav_tape_take(m.wav_tape, std::move(signal), recordable, m.machine.cycle_clock);
    tape_kind_changed(m);
}

// Reads the sound file `path` (kind: what sound_file_kind said) into `signal`. Returns 0 or
// the message number of the refusal; a new tape is empty and recordable.
int32_t read_sound(const char* path, SoundKind kind, TapeSignal& signal, bool& recordable)
{
    // A new tape, or a WAV: recording on it replaces what follows the position, and the file is
    // written whole again. Other kinds (FLAC, ...) are never written over.
    recordable =
        kind == SoundKind::new_sound || (kind == SoundKind::sound && sound_file_is_wav(path));
    signal = TapeSignal{};
    if (kind == SoundKind::new_sound) {
        signal.rate = kSoundWriteRate;
        return 0;
    }
    if (kind == SoundKind::damaged)
        return static_cast<int32_t>(Msg::sound_damaged);
    return sound_file_read(path, signal);
}

// Reads the whole regular file `path` into a new zero-padded buffer of its size plus
// kMountSpare bytes. Fails, allocating nothing, for a missing, unreadable, non-regular or
// too long file.
bool read_whole_file(const char* path, uint8_t** data, int32_t* length)
{
    struct stat st {};
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kTapeMaxLength)
        return false;
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    const int32_t size = static_cast<int32_t>(st.st_size);
    auto* bytes = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size) + kMountSpare, 1));
    bool ok = bytes != nullptr &&
              std::fread(bytes, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size) &&
              std::fgetc(f) == EOF; // the file did not grow while being read
    std::fclose(f);
    if (!ok) {
        std::free(bytes);
        return false;
    }
    *data = bytes;
    *length = size;
    return true;
}

Flush flush_tape(Vg5000& m)
{
    const bool sound = m.wav_tape.mounted;
    if (!m.tape.mounted || !(sound ? m.wav_tape.modified : m.tape.modified))
        return Flush::done;
    if (m.tape.write_back == WriteBack::ask) {
        // No answer (a front end that cannot ask now, as at a signal): asked again later.
        const FrontEndAnswer answer =
            front_end_ask_user(*m.front_end, kMsgConfirmWriteBack, m.tape.path);
        if (answer == FrontEndAnswer::none)
            return Flush::declined;
        m.tape.write_back = answer == FrontEndAnswer::yes ? WriteBack::allowed : WriteBack::refused;
        if (m.tape.write_back == WriteBack::refused) {
            m.tape.write_protected = true; // what is not kept is not recorded either
            tape_drop_lock(m.tape);
            front_end_refresh(*m.front_end, FrontEndView::tape_protection);
        }
    }
    if (m.tape.write_back == WriteBack::refused)
        return Flush::declined;
    if (sound) {
        if (!wav_tape_flush(m.wav_tape, m.cassette, m.tape.path))
            return Flush::failed;
        m.tape.modified = false;
        tape_lock_new_file(m.tape);
        return Flush::done;
    }
    const FilePiece content = {m.tape.data, static_cast<size_t>(m.tape.length)};
    switch (file_replace_result(m.tape.path, &content, 1)) {
    case FileReplaced::replaced:
        tape_lock_new_file(m.tape);
        break;
    case FileReplaced::in_place:
        front_end_post_warning(*m.front_end, kMsgWrittenInPlace);
        break;
    case FileReplaced::read_only:
        front_end_post_warning(*m.front_end, kMsgReadOnly);
        return Flush::failed;
    case FileReplaced::failed:
        return Flush::failed;
    }
    m.tape.modified = false;
    return Flush::done;
}

} // namespace

bool tape_flush(Vg5000& m)
{
    return flush_tape(m) == Flush::done;
}

void tape_load(Vg5000& m, bool interactive)
{
    if (flush_tape(m) == Flush::failed) {
        // The file could not be rewritten: re-reading it would lose the recordings, so the
        // bytes stay in memory, rewound, and the next flush tries again.
        m.tape.position = 0;
        show_tape_views(m);
        front_end_status_update(*m.front_end);
        return;
    }
    const SoundKind kind =
        m.tape.path[0] != '\0' ? sound_file_kind(*m.front_end, m.tape.path) : SoundKind::not_sound;
    if (kind != SoundKind::not_sound) {
        // A sound tape is read again from its file, a new one (never written) is empty again.
        TapeSignal signal;
        bool recordable = false;
        const int32_t refusal = read_sound(m.tape.path, kind, signal, recordable);
        if (refusal == 0) {
            const WriteBack origin = m.tape.write_back;
            mount_sound(m, m.tape.path, std::move(signal), recordable);
            m.tape.write_back = origin;
            tape_settle_protection(m.tape, *m.front_end);
        } else {
            release_data(m);
            m.tape.path[0] = '\0';
            if (interactive)
                front_end_post_warning(*m.front_end, static_cast<Msg>(refusal));
        }
        show_tape_views(m);
        front_end_refresh(*m.front_end, FrontEndView::tape_menu);
        front_end_status_update(*m.front_end);
        return;
    }
    uint8_t* data = nullptr;
    int32_t length = 0;
    if (m.tape.path[0] != '\0' && read_whole_file(m.tape.path, &data, &length)) {
        std::free(m.tape.data);
        m.tape.data = data;
        m.tape.length = length;
        m.tape.capacity = length + kMountSpare;
        m.tape.position = 0;
        m.tape.modified = false;
        m.tape.mounted = true;
        // The file's origin stays: a file the user never chose is still one after a reset.
        tape_settle_protection(m.tape, *m.front_end);
    } else {
        release_data(m);
        m.tape.path[0] = '\0';
        m.tape.write_back = WriteBack::allowed;
        if (interactive)
            front_end_post_warning(*m.front_end, kMsgOpenError);
    }
    show_tape_views(m);
    front_end_refresh(*m.front_end, FrontEndView::tape_menu);
    front_end_status_update(*m.front_end);
}

namespace {

// Empties the unit for another tape, its recording written back first. False, the unit left as
// it was, when that write-back failed.
bool clear_unit(Vg5000& m)
{
    if (flush_tape(m) == Flush::failed)
        return false;
    if (m.tape.mounted)
        tape_unload(m);
    m.tape.write_protected = true;
    return true;
}

} // namespace

bool tape_load_path(Vg5000& m, const char* path)
{
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path != nullptr ? path : "", ec);
    std::string chosen =
        ec ? std::string(path != nullptr ? path : "") : full.lexically_normal().string();
    // In a folder deeper than the path field holds, the name as given (relative to the
    // current folder) still names the file.
    if (chosen.size() >= sizeof m.tape.path && path != nullptr &&
        std::strlen(path) < sizeof m.tape.path)
        chosen = path;
    // A sound file is read and checked before anything changes: a damaged one is said and
    // leaves the unit as it was.
    const bool named = !chosen.empty() && chosen.size() < sizeof m.tape.path;
    const SoundKind kind =
        named ? sound_file_kind(*m.front_end, chosen.c_str()) : SoundKind::not_sound;
    if (kind != SoundKind::not_sound) {
        TapeSignal signal;
        bool recordable = false;
        const int32_t refusal = read_sound(chosen.c_str(), kind, signal, recordable);
        if (refusal != 0) {
            front_end_post_warning(*m.front_end, static_cast<Msg>(refusal));
            return true;
        }
        if (!clear_unit(m))
            return false;
        // A new sound tape is an empty file until its recording is written, as a new K7 is.
        if (kind == SoundKind::new_sound)
            if (std::FILE* f = std::fopen(chosen.c_str(), "wbx"))
                std::fclose(f);
        mount_sound(m, chosen.c_str(), std::move(signal), recordable);
        m.tape.write_protected = !file_may_write(m.tape.path);
        tape_settle_protection(m.tape, *m.front_end);
        show_tape_views(m);
        front_end_refresh(*m.front_end, FrontEndView::tape_menu);
        front_end_status_update(*m.front_end);
        return true;
    }

    if (!clear_unit(m))
        return false;

    if (chosen.empty() || chosen.size() >= sizeof m.tape.path) {
        m.tape.path[0] = '\0';
    } else {
        std::memcpy(m.tape.path, chosen.c_str(), chosen.size() + 1);
        struct stat st {};
        if (lstat(m.tape.path, &st) != 0 && errno == ENOENT) {
            // A new name makes a new, empty tape; "x" never truncates an existing file.
            if (std::FILE* f = std::fopen(m.tape.path, "wbx"))
                std::fclose(f);
        }
        // Chosen by the user: writable, unless the file is not this user's to write.
        m.tape.write_protected = !file_may_write(m.tape.path);
    }
    tape_load(m, true);
    return true;
}

bool tape_unload(Vg5000& m)
{
    if (flush_tape(m) == Flush::failed)
        return false;
    release_data(m);
    m.tape.write_protected = true;
    m.tape.write_back = WriteBack::allowed;
    m.tape.path[0] = '\0';
    show_tape_views(m);
    front_end_status_update(*m.front_end);
    front_end_refresh(*m.front_end, FrontEndView::tape_menu);
    return true;
}

void tape_set_position(Vg5000& m, int32_t n)
{
    if (m.wav_tape.mounted) {
        wav_tape_set_sample(m, n);
        return;
    }
    m.tape.position = n < 0 ? 0 : (n > m.tape.length ? m.tape.length : n);
    front_end_refresh(*m.front_end, FrontEndView::tape_counter);
    front_end_status_update(*m.front_end);
}

bool tape_mount_sound_at(Vg5000& m, const char* path, int64_t sample)
{
    release_data(m);
    TapeSignal signal;
    bool recordable = false;
    const SoundKind kind =
        path[0] != '\0' ? sound_file_kind(*m.front_end, path) : SoundKind::not_sound;
    struct stat st {};
    const bool empty_file = kind == SoundKind::new_sound && stat(path, &st) == 0;
    const bool readable = kind == SoundKind::sound || empty_file;
    if (!readable || read_sound(path, kind, signal, recordable) != 0) {
        m.tape.path[0] = '\0';
        show_tape_views(m);
        front_end_refresh(*m.front_end, FrontEndView::tape_menu);
        front_end_status_update(*m.front_end);
        return false;
    }
    mount_sound(m, path, std::move(signal), recordable);
    // Named by a snapshot: protected, and written only once the user has agreed.
    m.tape.write_protected = true;
    m.tape.write_back = WriteBack::ask;
    wav_tape_set_sample(m, sample);
    show_tape_views(m);
    front_end_refresh(*m.front_end, FrontEndView::tape_menu);
    return true;
}

void tape_drop_sound(Vg5000& m)
{
    if (m.wav_tape.mounted) {
        wav_tape_release(m.wav_tape);
        tape_kind_changed(m);
    }
}

bool tape_write_back_when_quiet(Vg5000& m, int64_t clock)
{
    if (!m.tape.mounted || !m.tape.modified || m.tape.quiet_failed ||
        m.tape.write_back != WriteBack::allowed || (m.wav_tape.mounted && m.wav_tape.recording))
        return false;
    const int64_t quiet = int64_t(m.config.cpu_khz) * 1000 * kTapeQuietSeconds;
    if (clock - m.tape.recorded_clock < quiet)
        return false;
    const bool read_only = !file_may_write(m.tape.path);
    if (flush_tape(m) == Flush::done) {
        front_end_status_update(*m.front_end);
        return true;
    }
    m.tape.quiet_failed = true;
    if (!read_only) // a read-only file has said so already
        front_end_post_warning(*m.front_end, kMsgQuietWriteFailed);
    return false;
}

void wav_tape_set_sample(Vg5000& m, int64_t n)
{
    WavTape& w = m.wav_tape;
    if (!w.mounted)
        return;
    wav_tape_follow(w, m.cassette, m.config, *m.front_end, m.machine.cycle_clock);
    if (w.recording) {
        // Moving the tape ends a recording in progress.
        signal_add_edge(w.signal, w.time, m.cassette.output);
        w.recording = false;
    }
    w.time = std::clamp<int64_t>(n, 0, w.signal.length) * kSignalSubSteps;
    w.cycle_rest = 0;
    front_end_refresh(*m.front_end, FrontEndView::tape_counter);
    front_end_status_update(*m.front_end);
}

void wav_tape_set_seconds(Vg5000& m, double seconds)
{
    const double at = std::isfinite(seconds) ? seconds * m.wav_tape.signal.rate : 0.0;
    wav_tape_set_sample(m, at < 0 ? 0 : (at > 9e18 ? int64_t(9e18) : int64_t(at)));
}
