// The picture's place in its area (shape kept, whole multiples with integer scaling, black
// bars) and the scaled presentation: the view shows exactly the nearest-neighbour picture of
// the buffer, and a frame whose pixels did not change paints nothing.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <cstring>

#include <gtest/gtest.h>

#include "ef9345/ef9345.h"
#include "ef9345/screen_buffer.h"
#include "support/test_machine.h"
#include "widgets/picture_fit.h"
#include "widgets/screen_view.h"

namespace {

TEST(PictureFit, ShapeKeptCentredWithWholeMultiplesByDefault)
{
    struct Case {
        int width, height;
        bool integer;
        PictureRect want;
    };
    // clang-format off
    const Case cases[] = {
        {672, 540, true, {0, 0, 672, 540}},         // the window at 200 %: exactly twice
        {800, 600, true, {64, 30, 672, 540}},       // a little more room: still twice, bars
        {1920, 1080, true, {288, 0, 1344, 1080}},   // full screen: four times, bars left and right
        {1920, 1200, true, {288, 60, 1344, 1080}},  // bars on all sides
        {1008, 540, true, {168, 0, 672, 540}},      // 300 % x 200 %: the shape is kept
        {1920, 1080, false, {288, 0, 1344, 1080}},
        {1000, 1080, false, {0, 138, 1000, 804}},   // the width decides, height rounded
        {800, 600, false, {26, 0, 747, 600}},       // 600 * 336 / 270 = 746.7, rounded
        {300, 200, true, {25, 0, 249, 200}},        // smaller than once: same shape, not whole
        {336, 270, true, {0, 0, 336, 270}},
        {335, 270, true, {0, 0, 335, 269}},
        {0, 270, true, {0, 0, 0, 0}},
        {1, 1, false, {0, 0, 1, 1}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " " << c.integer);
        const PictureRect r = picture_fit(c.width, c.height, c.integer);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.width, c.want.width);
        EXPECT_EQ(r.height, c.want.height);
    }
}

TEST(PictureFit, WholeMultiplesGiveEveryPixelTheSameWidth)
{
    // 40-column pixels are 3 buffer pixels wide: at k times the picture, each covers k host
    // pixels; buffer lines are k host lines, and the 135 lines of a double-height view 2 k.
    for (int k = 1; k <= 5; ++k) {
        const std::vector<int> xs = picture_source_map(kPictureUnitsWide * k, 0, 1008);
        for (size_t i = 0; i < xs.size(); ++i)
            ASSERT_EQ(xs[i] / 3, static_cast<int>(i) / k) << "k " << k << " column " << i;
        const std::vector<int> ys = picture_source_map(kPictureUnitsHigh * k, 5, 135);
        for (size_t i = 0; i < ys.size(); ++i)
            ASSERT_EQ(ys[i], 5 + static_cast<int>(i) / (2 * k)) << "k " << k << " line " << i;
    }
    EXPECT_TRUE(picture_source_map(0, 0, 1008).empty());
}

class ScreenViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ef9345.mat = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                screen.pixels[y * kScreenWidth + x] =
                    static_cast<uint32_t>((x * 7919 + y * 104729) & 0xFFFFFF);
        view_ = new ScreenView(screen, ef9345, nullptr);
        view_->resize(800, 600);
        view_->show();
        QApplication::processEvents();
    }
    void TearDown() override { delete view_; }

    // What the widget shows, compared pixel by pixel with the nearest-neighbour picture.
    void expect_exact_picture()
    {
        const QImage shown = view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect r = view_->picture_rect();
        const QRect src = view_->source_rect();
        const std::vector<int> xs = picture_source_map(r.width(), src.x(), src.width());
        const std::vector<int> ys = picture_source_map(r.height(), src.y(), src.height());
        int wrong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                uint32_t want = 0;
                if (r.contains(x, y))
                    want =
                        screen.pixels[ys[size_t(y - r.y())] * kScreenWidth + xs[size_t(x - r.x())]];
                wrong += (shown.pixel(x, y) & 0xFFFFFF) != want;
            }
        EXPECT_EQ(wrong, 0);
    }

    ScreenView* view_ = nullptr;
};

TEST_F(ScreenViewTest, ShowsTheScaledBufferOnBlackAndFollowsChangedRows)
{
    view_->present();
    EXPECT_EQ(view_->picture_rect(), QRect(64, 30, 672, 540));
    expect_exact_picture();

    // One display row changes: the copy follows it.
    for (int x = 0; x < kScreenWidth; ++x)
        screen.pixels[(5 * 10 + 3) * kScreenWidth + x] = 0x00FF00;
    view_->present(1u << 4);
    expect_exact_picture();

    // The double-height view and another size, without integer scaling.
    ef9345.mat = 0x80;
    view_->set_options(false, false);
    view_->resize(1000, 500);
    view_->present();
    EXPECT_EQ(view_->picture_rect(), QRect(189, 0, 622, 500));
    expect_exact_picture();
    ef9345.mat = 0;
}

TEST_F(ScreenViewTest, AFrameThatChangesNothingPaintsNothing)
{
    view_->present();
    QApplication::processEvents();
    const int paints = view_->paints();
    for (int frame = 0; frame < 10; ++frame)
        view_->present(); // every row said to be drawn again, none different
    QApplication::processEvents();
    EXPECT_EQ(view_->paints(), paints);

    // Held (fast forward): changes wait for the flush.
    view_->hold_presentation(true);
    screen.pixels[100 * kScreenWidth + 10] ^= 0xFFFFFF;
    view_->present();
    QApplication::processEvents();
    EXPECT_EQ(view_->paints(), paints);
    view_->flush();
    QApplication::processEvents();
    EXPECT_GT(view_->paints(), paints);
    view_->hold_presentation(false);
    expect_exact_picture();
}

} // namespace
