// Replacing a file without ever leaving it half written: the new content goes to a temporary
// file in the same directory, which is renamed over the old file only once every byte is on
// disk. When anything fails, the temporary file is removed and the old file is left as it was.
// Tapes and snapshots are written this way.
//
// Functions: file_replace.
//
//   const FilePiece pieces[] = {{header, 32}, {data, length}};
//   if (!file_replace("/home/me/game.k7", pieces, 2))
//       report();   // the old file is intact, no temporary file is left
#pragma once

#include <cstddef>

// One run of bytes of the new file content.
struct FilePiece {
    const void* bytes;   // first byte of the run (may be null when size is 0)
    size_t size;         // bytes in the run
};

// Writes the pieces, in order, as the new content of `path` (created when missing). A symbolic
// link is followed: its target is replaced, the link stays. An existing file keeps its
// permission bits. Returns true when the whole content is in place.
bool file_replace(const char* path, const FilePiece* pieces, int count);
