// The version string and its conversion from the compiler's date.
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "text/version.h"

namespace {

TEST(Version, FromCompilerDate)
{
    const struct {
        const char* date;
        bool ok;
        const char* version;
    } cases[] = {
        {"Mar 13 2014", true, "2014.03.13"},
        {"Jan  1 2026", true, "2026.01.01"},
        {"Dec 31 1999", true, "1999.12.31"},
        {"Oct  9 2030", true, "2030.10.09"},
        {"Foo 13 2014", false, "0000.00.00"},
        {"Mar 13 14", false, "0000.00.00"},
        {"Mar 1x 2014", false, "0000.00.00"},
        {"", false, "0000.00.00"},
        {nullptr, false, "0000.00.00"},
    };
    for (const auto& c : cases) {
        char out[kVersionSize] = "garbage";
        EXPECT_EQ(version_from_date(c.date, out), c.ok) << (c.date ? c.date : "null");
        EXPECT_STREQ(out, c.version);
    }
}

TEST(Version, StringIsTheBuildDate)
{
    const char* v = version_string();
    int year = 0, month = 0, day = 0, length = 0;
    ASSERT_EQ(std::sscanf(v, "%4d.%2d.%2d%n", &year, &month, &day, &length), 3) << v;
    EXPECT_EQ(length, 10) << v;
    EXPECT_EQ(std::strlen(v), 10u) << v;
    EXPECT_EQ(v[4], '.');
    EXPECT_EQ(v[7], '.');
    EXPECT_GE(year, 2024);
    EXPECT_TRUE(month >= 1 && month <= 12) << v;
    EXPECT_TRUE(day >= 1 && day <= 31) << v;
    EXPECT_EQ(v, version_string());   // built once
}

}  // namespace
