// Replacing a file without ever leaving it half written, and without changing what the file
// is: the new content goes to a temporary file in the same directory, which takes the old
// file's place only once every byte is on disk. When anything fails, the temporary file is
// removed and the old file is left as it was. Every file the program writes goes through here.
//
// What the old file was is kept: its permission bits, its owner and group where this process
// may give them, its other names (a file with several hard links is rewritten in place, its
// old bytes kept aside and put back should the new ones fail; the new content is written to a
// journal first, media/file_journal.h, so that a kill in the middle of the rewrite leaves a
// file that its next reader completes; without room for a journal nothing is written) and the
// symbolic links that lead to it (the link's target is written, also when it does not exist).
// A target that this user may not write, or that has no write permission bit at all, is
// refused: nothing is written. The temporary file has no name until it is complete
// (O_TMPFILE) where the file system allows, and is named just before it is renamed; the named
// temporary files a killed process may leave (in that instant, or on a file system without
// unnamed files) are removed at the next write beside them once a minute old. When the
// directory takes no new file (no permission) an existing writable file is rewritten in place
// the same way, synced, its journal in the data folder. On failure errno says why.
//
// Functions: file_replace, file_replace_result, file_may_write.
//
//   const FilePiece pieces[] = {{header, 32}, {data, length}};
//   if (!file_replace("/home/me/game.k7", pieces, 2))
//       report();   // the old file is intact, no temporary file is left
#pragma once

#include <cstddef>

// One run of bytes of the new file content.
struct FilePiece {
    const void* bytes; // first byte of the run (may be null when size is 0)
    size_t size;       // bytes in the run
};

// How a replacement ended.
enum class FileReplaced {
    replaced,  // the new content is in place
    in_place,  // the directory takes no new file: the file itself was rewritten and synced
    read_only, // the target may not be written by this user: nothing was written
    failed,    // a step failed (or the target is not a regular file): the old file is intact
};

// Writes the pieces, in order, as the new content of `path` (created when missing), keeping
// the old file's identity as described above.
FileReplaced file_replace_result(const char* path, const FilePiece* pieces, int count);

// file_replace_result as a yes/no: true when the whole content is in place (either way).
bool file_replace(const char* path, const FilePiece* pieces, int count);

// False when `path` (its links followed) is an existing file this user may not write, or one
// without any write permission bit; true for a writable or a missing file.
bool file_may_write(const char* path);
