// A front end that keeps the notices core operations give (their message and detail), silent
// in everything else, for the tests and fuzz targets that check what a load said.
//
//   m.front_end = &kNoticeRecorder;  recorded_notices.clear();
//   settings_load(m);
//   std::vector<std::string> lines = notices_of(MsgWith::settings_breakpoint_dropped);
#pragma once

#include <string>
#include <vector>

#include "machine/front_end.h"
#include "text/message_id.h"

struct RecordedNotice {
    MsgWith message;    // what was said
    std::string detail; // its field
};

// The notices given so far, oldest first.
inline std::vector<RecordedNotice> recorded_notices;

inline const FrontEnd kNoticeRecorder = {
    nullptr,
    kSilentFrontEnd.screen_present,
    kSilentFrontEnd.status_update,
    kSilentFrontEnd.post_warning,
    kSilentFrontEnd.refresh,
    kSilentFrontEnd.ask_user,
    [](void*, MsgWith message, const char* detail) {
        recorded_notices.push_back({message, detail != nullptr ? detail : ""});
    },
};

// The details of the notices of `message`, oldest first.
inline std::vector<std::string> notices_of(MsgWith message)
{
    std::vector<std::string> details;
    for (const RecordedNotice& n : recorded_notices)
        if (n.message == message)
            details.push_back(n.detail);
    return details;
}
