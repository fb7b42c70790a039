// The version string: the build system's project version, then at most a `git describe` part.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "text/version.h"

namespace {

TEST(Version, IsTheProjectVersionWithAnOptionalCheckoutDescription)
{
    const std::string v = version_string();
    const std::string project = TARVIK_PROJECT_VERSION;
    ASSERT_EQ(v.compare(0, project.size(), project), 0) << v;
    const std::string rest = v.substr(project.size());
    // Either nothing, or " (" + description + ")" with no date in it.
    if (!rest.empty()) {
        EXPECT_EQ(rest.compare(0, 2, " ("), 0) << v;
        EXPECT_EQ(rest.back(), ')') << v;
        EXPECT_GT(rest.size(), 3u) << v;
        // A description is one word (a tag, a commit, "-dirty"): a build date has spaces.
        EXPECT_EQ(rest.find(' ', 2), std::string::npos) << v;
    }
}

} // namespace
