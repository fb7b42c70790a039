// The tape's file: the advisory lock a writable tape holds on it, and the protection the user
// chooses.
#include "media/tape.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "machine/front_end.h"

// Ties a tape's write protection to an flock on its file, with lock_fd carrying the lock between
// calls. True from here means no other holder was found, not that a lock is held: lock_fd may
// still be -1.
bool tape_take_lock(TapeImage& tape)
{
    // A second open and flock would conflict with the tape's own lock and look like another
    // holder.
    if (tape.lock_fd >= 0)
        return true;
    const int fd = open(tape.path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may change errno.
        const bool held_elsewhere = errno == EWOULDBLOCK;
        close(fd);
        return !held_elsewhere;
    }
    tape.lock_fd = fd;
    return true;
}

void tape_drop_lock(TapeImage& tape)
{
    if (tape.lock_fd >= 0)
        close(tape.lock_fd);
    tape.lock_fd = -1;
}

void tape_lock_new_file(TapeImage& tape)
{
    if (tape.lock_fd < 0)
        return;
    // The held lock stays with the replaced file, so the path must be opened afresh.
    tape_drop_lock(tape);
    tape_take_lock(tape);
}

void tape_settle_protection(TapeImage& tape, const FrontEnd& front_end)
{
    if (!tape.mounted || tape.write_protected) {
        tape_drop_lock(tape);
        return;
    }
    if (!tape_take_lock(tape)) {
        tape.write_protected = true;
        front_end_post_warning(front_end, Msg::tape_in_use);
    }
}

bool tape_set_protected(TapeImage& tape, const FrontEnd& front_end, bool on)
{
    bool ok = true;
    // With no tape mounted, on == false just clears the flag and takes no lock.
    if (on || !tape.mounted) {
        tape.write_protected = on;
        tape_drop_lock(tape);
    } else if (tape_take_lock(tape)) {
        tape.write_protected = false;
    } else {
        tape.write_protected = true;
        front_end_post_warning(front_end, Msg::tape_in_use);
        ok = false;
    }
    front_end_refresh(front_end, FrontEndView::tape_protection);
    front_end_status_update(front_end);
    return ok;
}
