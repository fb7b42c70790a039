#include "machine/front_end.h"

namespace {
void quiet_present(void*) {}
void quiet_status(void*) {}
void quiet_warning(void*, Msg) {}
void quiet_refresh(void*, FrontEndView) {}
int answer_no(void*, MsgWith, const char*)
{
    return 0;
}
} // namespace

FrontEnd front_end = {quiet_present, quiet_status, quiet_warning,
                      quiet_refresh, answer_no,    nullptr};

void front_end_reset()
{
    front_end = {quiet_present, quiet_status, quiet_warning, quiet_refresh, answer_no, nullptr};
}
