// Restoring a snapshot while the tape in the unit holds recordings that cannot be written back
// (its directory is gone, the disk is full): the recordings must not be thrown away with the
// machine. The restore is refused and the tape stays as it was, to be written back later.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "machine/front_end.h"
#include "media/tape.h"
#include "support/test_machine.h"
#include "system/settings_file.h"
#include "system/snapshot.h"
#include "system/vg5000.h"

namespace {

TEST(RestoreWithUnwritableTape, RefusesAndKeepsTheRecordings)
{
    char name[] = "/tmp/tarvik-restore-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string dir = name;
    start_dir = dir + "/";
    front_end = &kSilentFrontEnd;
    settings_defaults(vg5000);

    // A snapshot of a machine without a tape.
    std::free(tape.data);
    tape = TapeImage{};
    tape.write_protected = true;
    const std::string snapshot = dir + "/state.mrx";
    ASSERT_TRUE(snapshot_save(vg5000, snapshot.c_str()));

    // Then a tape recorded on, whose file lies in a directory that no longer exists.
    tape.capacity = 4096;
    tape.data = static_cast<uint8_t*>(std::calloc(size_t(tape.capacity), 1));
    std::memset(tape.data, 0x5A, 1000);
    tape.length = 1000;
    tape.position = 1000;
    tape.mounted = true;
    tape.modified = true;
    tape.write_protected = false;
    tape.write_back = WriteBack::allowed;
    std::snprintf(tape.path, sizeof tape.path, "%s/gone/game.k7", dir.c_str());

    EXPECT_NE(snapshot_load(vg5000, snapshot.c_str()), kSnapshotLoaded);
    EXPECT_TRUE(tape.mounted);
    EXPECT_TRUE(tape.modified);
    ASSERT_EQ(tape.length, 1000);
    ASSERT_NE(tape.data, nullptr);
    EXPECT_EQ(tape.data[999], 0x5A);
    EXPECT_EQ(std::string(tape.path), dir + "/gone/game.k7");

    std::free(tape.data);
    tape = TapeImage{};
    tape.write_protected = true;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

} // namespace
