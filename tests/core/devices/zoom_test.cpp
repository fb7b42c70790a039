// Zoom percentages from the picture area's size, and the picture size from the zoom.
#include <gtest/gtest.h>

#include "devices/display.h"
#include "support/test_machine.h"
#include "system/settings_file.h"

namespace {

TEST(Zoom, FromPictureSize)
{
    const struct {
        int width, height; // picture area in pixels
        int zoom_width, zoom_height;
    } cases[] = {
        {672, 540, 200, 200},   {336, 270, 100, 100}, {840, 675, 250, 250},
        {339, 273, 101, 101},   {337, 269, 100, 100}, // nearest percent, either side
        {338, 271, 101, 100},                         // 100.6 and 100.4
        {1, 1, 1, 1},           // rounds to 0: the smallest zoom the file keeps
        {4000, 3000, 999, 999}, // beyond 999 %: the largest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        display.zoom_width = display.zoom_height = 0;
        zoom_from_window(display, c.width, c.height);
        EXPECT_EQ(display.zoom_width, c.zoom_width);
        EXPECT_EQ(display.zoom_height, c.zoom_height);
    }
}

TEST(Zoom, MinimisedWindowKeepsTheZoom)
{
    for (auto [w, h] : {std::pair{0, 0}, {672, 0}, {0, 540}, {-8, -30}}) {
        display.zoom_width = 150;
        display.zoom_height = 250;
        zoom_from_window(display, w, h);
        EXPECT_EQ(display.zoom_width, 150);
        EXPECT_EQ(display.zoom_height, 250);
    }
}

TEST(Zoom, PictureSize)
{
    const struct {
        int zoom_width, zoom_height;
        int width, height;
    } cases[] = {
        {200, 200, 672, 540},       {100, 100, 336, 270}, {250, 250, 840, 675},
        {101, 101, 339, 273},       {0, -5, 3, 3}, // as zoom 1
        {100000, 1000, 3357, 2697},                // as zoom 999
    };
    for (const auto& c : cases) {
        display.zoom_width = c.zoom_width;
        display.zoom_height = c.zoom_height;
        int w = 0, h = 0;
        zoom_picture_size(display, &w, &h);
        EXPECT_EQ(w, c.width) << c.zoom_width;
        EXPECT_EQ(h, c.height) << c.zoom_height;
    }
}

// A window sized from a zoom gives that zoom back, for every zoom the file keeps.
TEST(Zoom, EveryZoomSurvivesTheWindow)
{
    for (int zoom = kZoomMin; zoom <= kZoomMax; ++zoom) {
        display.zoom_width = display.zoom_height = zoom;
        int w = 0, h = 0;
        zoom_picture_size(display, &w, &h);
        zoom_from_window(display, w, h);
        ASSERT_EQ(display.zoom_width, zoom);
        ASSERT_EQ(display.zoom_height, zoom);
    }
}

} // namespace
