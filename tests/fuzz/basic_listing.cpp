// Fuzz target: a BASIC listing read from arbitrary bytes, the same bytes listed as a program and
// read as a K7 tape.
//
// A refused listing names a line of the file and leaves nothing read; an accepted one holds
// only lines that begin with a number, none longer than a listed line may be. Listing the bytes
// as a program (the keywords from a made-up image's table) gives whole lines, each ended by a
// line feed; the recordings found on them lie within them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "media/basic_listing.h"
#include "media/k7_recordings.h"

namespace {

// A 16 KB image with LIST's keyword lookup and a table of three keywords, then nothing (a token
// past them walks on to the image's end).
std::vector<uint8_t> made_up_image()
{
    std::vector<uint8_t> rom(16384, 0);
    const uint8_t lookup[] = {0xD6, 0x7F, 0x4F, 0x11, 0x00, 0x20};
    std::memcpy(rom.data() + 0x100, lookup, sizeof lookup);
    const uint8_t table[] = {'E' | 0x80, 'N', 'D', 'F' | 0x80, 'O', 'R', '?' | 0x80, 0x80};
    std::memcpy(rom.data() + 0x2000, table, sizeof table);
    return rom;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BasicListing listing;
    const BasicRefusal r = basic_listing_parse(data, size, listing);
    if (r.message != 0) {
        FUZZ_CHECK(r.line >= 1);
        FUZZ_CHECK(listing.lines.empty());
    } else {
        for (const BasicLine& line : listing.lines) {
            FUZZ_CHECK(line.source_line >= 1);
            FUZZ_CHECK(!line.text.empty() && line.text.size() <= size_t(kBasicListedLineMax));
            size_t i = 0;
            while (line.text[i] == ' ')
                ++i;
            FUZZ_CHECK(line.text[i] >= '0' && line.text[i] <= '9');
        }
    }

    static const std::vector<uint8_t> rom = made_up_image();
    FUZZ_CHECK(basic_keyword_table(rom.data()) == 0x2000);
    const std::string text = basic_program_text(rom.data(), data, size);
    FUZZ_CHECK(text.empty() || text.back() == '\n');

    const std::vector<uint8_t> tape(data, data + size);
    for (const K7Recording& rec : k7_recordings(tape)) {
        FUZZ_CHECK(rec.offset >= 0 && size_t(rec.offset) + kTapeDataOffset <= size);
        FUZZ_CHECK(size_t(rec.offset) + kTapeDataOffset + rec.data.size() <= size);
        FUZZ_CHECK(rec.name.size() <= size_t(kTapeNameMax));
    }
    return 0;
}
