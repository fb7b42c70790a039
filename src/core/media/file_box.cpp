#include "media/file_box.h"

#include <cstring>

#include "text/messages.h"

std::string file_box_title(const FileBox& box)
{
    return message_text(box.title);
}

std::string file_box_text(const FileBox& box)
{
    if (box.text < 0)
        return box.detail;
    // Only "%s" is filled in; the message texts hold no other conversion.
    std::string text = message_text(box.text);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, box.detail);
    return text;
}
