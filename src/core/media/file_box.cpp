/*
 * Boxes carry message ids rather than words, so the language is chosen when the text is asked for.
 */
#include "media/file_box.h"

#include <utility>

#include "text/messages.h"

std::string file_box_title(const FileBox& box)
{
    return message_text(box.title);
}

std::string file_box_text(const FileBox& box)
{
    if (box.detail_alone)
        return box.detail;
    return message_with(static_cast<MsgWith>(box.text), box.detail);
}

FileBox file_box_detail(Msg title, std::string detail)
{
    // The second title is only a filler: with detail_alone true, file_box_text returns before it
    // reads text.
    return FileBox{1, title, title, true, std::move(detail)};
}

FileBox file_box_message(Msg title, Msg text, std::string detail)
{
    return FileBox{1, title, text, false, std::move(detail)};
}

FileBox file_box_message(Msg title, MsgWith text, std::string detail)
{
    return FileBox{1, title, msg_plain(text), false, std::move(detail)};
}
