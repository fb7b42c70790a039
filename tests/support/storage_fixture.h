// Shared set-up of the storage tests: a fresh directory as start_dir, an empty tape unit, and a
// front end that records what the core asks of it (warnings, refreshes, questions).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#include "devices/display.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "media/tape.h"
#include "support/test_machine.h"
#include "system/settings_file.h"
#include "system/tape_unit.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace storage_test {

// What the recording front end has seen since the fixture started.
struct Seen {
    std::vector<int> warnings;       // post_warning's message numbers, in order
    int status_updates = 0;          // status_update calls
    int counter_refreshes = 0;       // refresh(tape_counter) calls
    std::vector<std::string> asked;  // ask_user's detail texts (Msg::tape_write_back_question only)
    std::vector<int> asked_messages; // ask_user's message numbers
    int answer = 0;                  // what ask_user answers: 1 yes, 0 no
};

inline Seen seen;

inline void record_warning(void*, Msg message)
{
    seen.warnings.push_back(static_cast<int>(message));
}
inline void record_status(void*)
{
    seen.status_updates++;
}
inline void record_refresh(void*, FrontEndView view)
{
    if (view == FrontEndView::tape_counter)
        seen.counter_refreshes++;
}
inline FrontEndAnswer record_question(void*, MsgWith message, const char* detail)
{
    seen.asked_messages.push_back(static_cast<int>(message));
    seen.asked.emplace_back(detail != nullptr ? detail : "");
    return seen.answer == 1 ? FrontEndAnswer::yes : FrontEndAnswer::no;
}

// The front end that records into `seen`.
inline const FrontEnd kRecordingFrontEnd = {
    nullptr,         kSilentFrontEnd.screen_present, record_status, record_warning, record_refresh,
    record_question, kSilentFrontEnd.post_notice,
};

// Forgets the tape without writing anything back.
inline void drop_tape()
{
    tape_drop_sound(vg5000); // a sound tape too: the next test starts with an empty unit
    if (tape.lock_fd >= 0)
        close(tape.lock_fd);
    std::free(tape.data);
    tape = TapeImage{};
    tape.write_protected = true;
}

class StorageTest : public ::testing::Test {
protected:
    std::string dir; // the test's own directory, also start_dir (without the trailing '/')

    void SetUp() override
    {
        seen = Seen{};
        front_end = &kRecordingFrontEnd;
        char name[] = "/tmp/tarvik-storage-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        start_dir = dir + "/";
        text_language = 0;
        config.rom_version = 1;
        config.ram_expansion = 0;
        config.cpu_khz = 4000;
        config.tape_audible = false;
        display.zoom_width = 200;
        display.zoom_height = 200;
        drop_tape();
    }

    void TearDown() override
    {
        drop_tape();
        front_end = &kSilentFrontEnd;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string file(const char* name) const { return dir + "/" + name; }

    // Mounts `bytes` as the file `name` of the test directory, write-enabled.
    void mount(const char* name, const std::vector<uint8_t>& bytes)
    {
        write_file(file(name), bytes);
        ASSERT_TRUE(tape_load_path(vg5000, file(name).c_str()));
        ASSERT_EQ(tape.mounted, 1);
        tape.write_protected = false;
    }

    // The files left in the test directory (to see that no temporary file stays behind).
    std::vector<std::string> entries(const std::string& sub = "") const
    {
        std::vector<std::string> names;
        for (const auto& e :
             std::filesystem::directory_iterator(sub.empty() ? dir : file(sub.c_str())))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace storage_test
