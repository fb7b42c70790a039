#include "machine/front_end.h"

namespace {
void quiet_present() {}
void quiet_status() {}
void quiet_warning(Msg) {}
void quiet_refresh(FrontEndView) {}
int answer_no(MsgWith, const char*)
{
    return 0;
}
void quiet_notice(MsgWith, const char*) {}
} // namespace

FrontEnd front_end = {quiet_present, quiet_status, quiet_warning,
                      quiet_refresh, answer_no,    quiet_notice};

void front_end_reset()
{
    front_end = {quiet_present, quiet_status, quiet_warning,
                 quiet_refresh, answer_no,    quiet_notice};
}
