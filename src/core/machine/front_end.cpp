#include "machine/front_end.h"

namespace {
void quiet_present(void*) {}
void quiet_status(void*) {}
void quiet_warning(void*, Msg) {}
void quiet_refresh(void*, FrontEndView) {}
FrontEndAnswer answer_no(void*, MsgWith, const char*)
{
    return FrontEndAnswer::no;
}
void quiet_notice(void*, MsgWith, const char*) {}
} // namespace

// Entries follow FrontEnd's field order; none of these functions reads the null user.
const FrontEnd kSilentFrontEnd = {nullptr,       quiet_present, quiet_status, quiet_warning,
                                  quiet_refresh, answer_no,     quiet_notice};
