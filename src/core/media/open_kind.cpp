// What a file given by name to be opened is.
#include "media/open_kind.h"

#include <cctype>

OpenKind open_kind(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    std::string suffix;
    // A dot before the last slash belongs to a folder, so "/a.k7/game" keeps an empty suffix and
    // ends as unknown. The bytes go to tolower as unsigned char because it is undefined for most
    // negative values.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        for (size_t i = dot + 1; i < path.size(); ++i)
            suffix += static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
    if (suffix == "k7" || suffix == "wav" || suffix == "flac")
        return OpenKind::tape;
    if (suffix == "mrx")
        return OpenKind::snapshot;
    if (suffix == "tvs")
        return OpenKind::state;
    if (suffix == "bas")
        return OpenKind::listing;
    if (suffix == "txt" || suffix == "lst")
        return OpenKind::text;
    return OpenKind::unknown;
}
