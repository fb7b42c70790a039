// Mounting, unmounting, writing back and moving the tape.
#include "media/tape.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "media/file_replace.h"
#include "media/sound_file.h"
#include "media/wav_tape.h"

namespace {

// Spare bytes allocated after a mounted file's content, room for the first recordings.
constexpr int32_t kMountSpare = 4096;

// Message numbers used here.
constexpr Msg kMsgOpenError = Msg::tape_open_error;
constexpr MsgWith kMsgConfirmWriteBack = MsgWith::tape_write_back_question;
constexpr Msg kMsgReadOnly = Msg::tape_file_read_only;         // "The K7 file is read-only: ..."
constexpr Msg kMsgWrittenInPlace = Msg::tape_written_in_place; // "... rewritten in place."
constexpr Msg kMsgInUse = Msg::tape_in_use;                    // "... in use by another program"
constexpr Msg kMsgQuietWriteFailed = Msg::tape_quiet_write_failed;

enum class Flush { done, failed, declined };

void tape_kind_changed()
{
    if (on_tape_kind_change != nullptr)
        on_tape_kind_change();
}

void show_tape_views()
{
    front_end_refresh(*front_end, FrontEndView::tape_counter);
    front_end_refresh(*front_end, FrontEndView::tape_files);
    front_end_refresh(*front_end, FrontEndView::tape_protection);
}

// Takes the advisory lock on the file at tape.path, kept until drop_lock. False when another
// program holds it; a file that cannot be opened takes no lock (writing it fails by itself).
bool take_lock()
{
    if (tape.lock_fd >= 0)
        return true;
    const int fd = open(tape.path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held_elsewhere = errno == EWOULDBLOCK;
        close(fd);
        return !held_elsewhere;
    }
    tape.lock_fd = fd;
    return true;
}

void drop_lock()
{
    if (tape.lock_fd >= 0)
        close(tape.lock_fd);
    tape.lock_fd = -1;
}

// A file replaced through a new one has a new identity: the lock moves to it.
void lock_new_file()
{
    if (tape.lock_fd < 0)
        return;
    drop_lock();
    take_lock();
}

// A mounted writable tape takes its lock; held elsewhere, the tape is protected (warning 294).
void settle_protection()
{
    if (!tape.mounted || tape.write_protected) {
        drop_lock();
        return;
    }
    if (!take_lock()) {
        tape.write_protected = 1;
        front_end_post_warning(*front_end, kMsgInUse);
    }
}

// Forgets the bytes and empties the unit's fields (path and write protection excepted).
void release_data()
{
    drop_lock();
    tape.refusing = 0;
    tape.quiet_failed = 0;
    std::free(tape.data);
    tape.data = nullptr;
    tape.mounted = 0;
    tape.capacity = 0;
    tape.length = 0;
    tape.position = 0;
    tape.modified = 0;
    if (wav_tape.mounted) {
        wav_tape_release();
        tape_kind_changed();
    }
}

// Puts the sound tape `signal` read from `path` in the unit, in place of what was there.
void mount_sound(const char* path, TapeSignal&& signal, bool recordable)
{
    release_data();
    if (path != tape.path)
        std::snprintf(tape.path, sizeof tape.path, "%s", path);
    tape.mounted = 1;
    tape.write_back = WriteBack::allowed;
    wav_tape_take(std::move(signal), recordable);
    tape_kind_changed();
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

Flush flush_tape()
{
    const bool sound = wav_tape.mounted != 0;
    if (!tape.mounted || !(sound ? wav_tape.modified : tape.modified))
        return Flush::done;
    if (tape.write_back == WriteBack::ask) {
        // No answer (a front end that cannot ask now, as at a signal): asked again later.
        const FrontEndAnswer answer =
            front_end_ask_user(*front_end, kMsgConfirmWriteBack, tape.path);
        if (answer == FrontEndAnswer::none)
            return Flush::declined;
        tape.write_back = answer == FrontEndAnswer::yes ? WriteBack::allowed : WriteBack::refused;
        if (tape.write_back == WriteBack::refused) {
            tape.write_protected = 1; // what is not kept is not recorded either
            drop_lock();
            front_end_refresh(*front_end, FrontEndView::tape_protection);
        }
    }
    if (tape.write_back == WriteBack::refused)
        return Flush::declined;
    if (sound) {
        if (!wav_tape_flush(tape.path))
            return Flush::failed;
        tape.modified = 0;
        lock_new_file();
        return Flush::done;
    }
    const FilePiece content = {tape.data, static_cast<size_t>(tape.length)};
    switch (file_replace_result(tape.path, &content, 1)) {
    case FileReplaced::replaced:
        lock_new_file();
        break;
    case FileReplaced::in_place:
        front_end_post_warning(*front_end, kMsgWrittenInPlace);
        break;
    case FileReplaced::read_only:
        front_end_post_warning(*front_end, kMsgReadOnly);
        return Flush::failed;
    case FileReplaced::failed:
        return Flush::failed;
    }
    tape.modified = 0;
    return Flush::done;
}

} // namespace

bool tape_flush()
{
    return flush_tape() == Flush::done;
}

void tape_load(int interactive)
{
    if (flush_tape() == Flush::failed) {
        // The file could not be rewritten: re-reading it would lose the recordings, so the
        // bytes stay in memory, rewound, and the next flush tries again.
        tape.position = 0;
        show_tape_views();
        front_end_status_update(*front_end);
        return;
    }
    const SoundKind kind = tape.path[0] != '\0' ? sound_file_kind(tape.path) : SoundKind::not_sound;
    if (kind != SoundKind::not_sound) {
        // A sound tape is read again from its file, a new one (never written) is empty again.
        TapeSignal signal;
        bool recordable = false;
        const int32_t refusal = read_sound(tape.path, kind, signal, recordable);
        if (refusal == 0) {
            const WriteBack origin = tape.write_back;
            mount_sound(tape.path, std::move(signal), recordable);
            tape.write_back = origin;
            settle_protection();
        } else {
            release_data();
            tape.path[0] = '\0';
            if (interactive)
                front_end_post_warning(*front_end, static_cast<Msg>(refusal));
        }
        show_tape_views();
        front_end_refresh(*front_end, FrontEndView::tape_menu);
        front_end_status_update(*front_end);
        return;
    }
    uint8_t* data = nullptr;
    int32_t length = 0;
    if (tape.path[0] != '\0' && read_whole_file(tape.path, &data, &length)) {
        std::free(tape.data);
        tape.data = data;
        tape.length = length;
        tape.capacity = length + kMountSpare;
        tape.position = 0;
        tape.modified = 0;
        tape.mounted = 1;
        // The file's origin stays: a file the user never chose is still one after a reset.
        settle_protection();
    } else {
        release_data();
        tape.path[0] = '\0';
        tape.write_back = WriteBack::allowed;
        if (interactive)
            front_end_post_warning(*front_end, kMsgOpenError);
    }
    show_tape_views();
    front_end_refresh(*front_end, FrontEndView::tape_menu);
    front_end_status_update(*front_end);
}

namespace {

// Empties the unit for another tape, its recording written back first. False, the unit left as
// it was, when that write-back failed.
bool clear_unit()
{
    if (flush_tape() == Flush::failed)
        return false;
    if (tape.mounted)
        tape_unload();
    tape.write_protected = 1;
    return true;
}

} // namespace

bool tape_load_path(const char* path)
{
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path != nullptr ? path : "", ec);
    std::string chosen =
        ec ? std::string(path != nullptr ? path : "") : full.lexically_normal().string();
    // In a folder deeper than the path field holds, the name as given (relative to the
    // current folder) still names the file.
    if (chosen.size() >= sizeof tape.path && path != nullptr &&
        std::strlen(path) < sizeof tape.path)
        chosen = path;
    // A sound file is read and checked before anything changes: a damaged one is said and
    // leaves the unit as it was.
    const bool named = !chosen.empty() && chosen.size() < sizeof tape.path;
    const SoundKind kind = named ? sound_file_kind(chosen.c_str()) : SoundKind::not_sound;
    if (kind != SoundKind::not_sound) {
        TapeSignal signal;
        bool recordable = false;
        const int32_t refusal = read_sound(chosen.c_str(), kind, signal, recordable);
        if (refusal != 0) {
            front_end_post_warning(*front_end, static_cast<Msg>(refusal));
            return true;
        }
        if (!clear_unit())
            return false;
        // A new sound tape is an empty file until its recording is written, as a new K7 is.
        if (kind == SoundKind::new_sound)
            if (std::FILE* f = std::fopen(chosen.c_str(), "wbx"))
                std::fclose(f);
        mount_sound(chosen.c_str(), std::move(signal), recordable);
        tape.write_protected = file_may_write(tape.path) ? 0 : 1;
        settle_protection();
        show_tape_views();
        front_end_refresh(*front_end, FrontEndView::tape_menu);
        front_end_status_update(*front_end);
        return true;
    }

    if (!clear_unit())
        return false;

    if (chosen.empty() || chosen.size() >= sizeof tape.path) {
        tape.path[0] = '\0';
    } else {
        std::memcpy(tape.path, chosen.c_str(), chosen.size() + 1);
        struct stat st {};
        if (lstat(tape.path, &st) != 0 && errno == ENOENT) {
            // A new name makes a new, empty tape; "x" never truncates an existing file.
            if (std::FILE* f = std::fopen(tape.path, "wbx"))
                std::fclose(f);
        }
        // Chosen by the user: writable, unless the file is not this user's to write.
        tape.write_protected = file_may_write(tape.path) ? 0 : 1;
    }
    tape_load(1);
    return true;
}

bool tape_unload()
{
    if (flush_tape() == Flush::failed)
        return false;
    release_data();
    tape.write_protected = 1;
    tape.write_back = WriteBack::allowed;
    tape.path[0] = '\0';
    show_tape_views();
    front_end_status_update(*front_end);
    front_end_refresh(*front_end, FrontEndView::tape_menu);
    return true;
}

void tape_set_position(int32_t n)
{
    if (wav_tape.mounted) {
        wav_tape_set_sample(n);
        return;
    }
    tape.position = n < 0 ? 0 : (n > tape.length ? tape.length : n);
    front_end_refresh(*front_end, FrontEndView::tape_counter);
    front_end_status_update(*front_end);
}

bool tape_mount_sound_at(const char* path, int64_t sample)
{
    release_data();
    TapeSignal signal;
    bool recordable = false;
    const SoundKind kind = path[0] != '\0' ? sound_file_kind(path) : SoundKind::not_sound;
    struct stat st {};
    const bool empty_file = kind == SoundKind::new_sound && stat(path, &st) == 0;
    const bool readable = kind == SoundKind::sound || empty_file;
    if (!readable || read_sound(path, kind, signal, recordable) != 0) {
        tape.path[0] = '\0';
        show_tape_views();
        front_end_refresh(*front_end, FrontEndView::tape_menu);
        front_end_status_update(*front_end);
        return false;
    }
    mount_sound(path, std::move(signal), recordable);
    // Named by a snapshot: protected, and written only once the user has agreed.
    tape.write_protected = 1;
    tape.write_back = WriteBack::ask;
    wav_tape_set_sample(sample);
    show_tape_views();
    front_end_refresh(*front_end, FrontEndView::tape_menu);
    return true;
}

void tape_drop_sound()
{
    if (wav_tape.mounted) {
        wav_tape_release();
        tape_kind_changed();
    }
}

bool tape_set_protected(int32_t on)
{
    bool ok = true;
    if (on || !tape.mounted) {
        tape.write_protected = on ? 1 : 0;
        drop_lock();
    } else if (take_lock()) {
        tape.write_protected = 0;
    } else {
        tape.write_protected = 1;
        front_end_post_warning(*front_end, kMsgInUse);
        ok = false;
    }
    front_end_refresh(*front_end, FrontEndView::tape_protection);
    front_end_status_update(*front_end);
    return ok;
}

bool tape_write_back_when_quiet(int64_t clock)
{
    if (!tape.mounted || !tape.modified || tape.quiet_failed ||
        tape.write_back != WriteBack::allowed || (wav_tape.mounted && wav_tape.recording))
        return false;
    const int64_t quiet = int64_t(config.cpu_khz) * 1000 * kTapeQuietSeconds;
    if (clock - tape.recorded_clock < quiet)
        return false;
    const bool read_only = !file_may_write(tape.path);
    if (flush_tape() == Flush::done) {
        front_end_status_update(*front_end);
        return true;
    }
    tape.quiet_failed = 1;
    if (!read_only) // a read-only file has said so already
        front_end_post_warning(*front_end, kMsgQuietWriteFailed);
    return false;
}
