// The journal of a file rewritten in place. A file with several hard links, or in a folder
// that takes no new file, cannot be replaced by a new one: its own bytes are overwritten, and
// a kill in the middle would leave it part new, part old. So the new content is first written
// whole, with its size, digest and the file's device and inode, to a journal — beside the file
// (".NAME.tarvik-journal"), or in the data folder ("tarvik-journal-DEV-INO") when the file's
// folder takes no new file — and synced; only then is the file rewritten, and the journal is
// removed once the file is synced. The writer holds a lock on the journal while it works.
//
// A journal found later (before the file is read, and at start-up for those of the data
// folder) means the rewrite was cut: a complete journal of the same file is replayed (the file
// gets the new content whole), an incomplete one is removed (the file was not touched yet),
// one of another file (the name now holds a different inode) is removed as well.
//
// Functions: file_journal_begin, file_journal_end, file_journal_recover,
// file_journal_recover_all.
//
//   FileJournal j;
//   if (file_journal_begin(target, st, pieces, count, j)) { rewrite(); file_journal_end(j); }
//   file_journal_recover(*m.front_end, path);   // before reading a file that may have been cut
#pragma once

#include <string>

#include <sys/stat.h>

#include "machine/front_end.h"
#include "media/file_replace.h"

// A journal being held while its file is rewritten.
struct FileJournal {
    int fd = -1;      // the journal, open and locked (-1: none)
    std::string path; // its name
};

// Writes and syncs the journal of giving `target` (an existing regular file, `st` its stat)
// the pieces as its content. False, with errno set and nothing left, when no journal could be
// written beside the file nor in the data folder.
bool file_journal_begin(const std::string& target, const struct stat& st, const FilePiece* pieces,
                        int count, FileJournal& journal);

// The rewrite is over, done or undone: removes the journal and lets it go.
void file_journal_end(FileJournal& journal);

// What file_journal_recover found.
enum class JournalRecovery {
    none,      // no journal of this file
    discarded, // an incomplete journal, or one of another file: removed, the file untouched
    completed, // the file was cut in a rewrite: it now has the journal's content whole
    failed,    // a complete journal could not be replayed (kept for the next attempt)
};

// Looks for a journal of the file `path` (its links followed) and replays or removes it. A
// journal locked by a running rewrite is left alone. A completed or failed replay is told
// to `front_end` (a notice).
JournalRecovery file_journal_recover(const FrontEnd& front_end, const char* path);

// Recovers the files of every journal in the data folder; returns how many were completed.
int file_journal_recover_all(const FrontEnd& front_end);
