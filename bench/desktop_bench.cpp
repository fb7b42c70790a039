// The desktop program's presentation path and its fast forward, on Qt's offscreen platform
// with the BASIC 1.1 ROM:
//  - presentation: host microseconds per emulated second spent presenting frames at 200 %
//    zoom (672 x 540), BASIC idle at its prompt and a program scrolling text; "old" paints the
//    whole buffer stretched with QPainter::drawImage at every frame (the previous view's
//    paint), "new" is ScreenView; both measured against running without a picture, the three
//    ways interleaved;
//  - fast forward: emulated seconds per host second of the emulation loop in fast forward
//    with a program running (the previous program had none: its clock setting goes to
//    40,000 kHz, 10 x).
// argv[1]: the shared data directory (its roms/ holds vg5k11.bin).
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/run_loop.h"
#include "devices/key_sim.h"
#include "devices/sound_out.h"
#include "ef9345/ef9345.h"
#include "ef9345/render_tracking.h"
#include "ef9345/screen_buffer.h"
#include "ef9345/screen_text.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "support/test_machine.h"
#include "system/key_sim_steps.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/vg5000.h"
#include "widgets/screen_view.h"

namespace {

constexpr int kSamplesPerFrame = kSoundRate / 50;
constexpr int kRounds = 3;
constexpr int kSecondsPerRound = 4;

class OldView;
OldView* old_view;
ScreenView* new_view;

// The previous view: every paint stretches the whole buffer into the widget.
class OldView : public QWidget {
public:
    OldView()
        : image_(reinterpret_cast<const uchar*>(::screen.pixels), kScreenWidth, kScreenHeight,
                 kScreenWidth * 4, QImage::Format_RGB32)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(rect(), image_, new_view->source_rect());
    }

private:
    QImage image_;
};

void run_samples(int64_t samples)
{
    const int32_t cycles = config.cpu_khz * 1000 / kSoundRate;
    for (int64_t i = 0; i < samples; ++i)
        run_cycles(vg5000, cycles);
}

void type(const char* text)
{
    key_sim_from_text(key_sim, run_state, reinterpret_cast<const uint8_t*>(text),
                      static_cast<int32_t>(std::string(text).size()));
    while (run_state.key_sim_state == KeySimState::text_left)
        key_sim_step(vg5000);
}

// Host seconds for `seconds` of emulated time, frames presented the way `way` says
// (0 none, 1 old, 2 new), the paint done before the next frame as the event loop would.
double run_way(int way, int seconds)
{
    static FrontEnd presenting = kSilentFrontEnd;
    presenting.screen_present =
        way == 0   ? [](void*) {}
        : way == 1 ? [](void*) { old_view->update(); }
                   : [](void*) { new_view->present(ef9345_frame_changes(render_tracking)); };
    front_end = &presenting;
    QElapsedTimer t;
    t.start();
    for (int frame = 0; frame < seconds * 50; ++frame) {
        run_samples(kSamplesPerFrame);
        if (way != 0)
            QCoreApplication::processEvents();
    }
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

void measure_presentation(const char* what)
{
    double host[3] = {0, 0, 0};
    for (int round = 0; round < kRounds; ++round)
        for (int way = 0; way < 3; ++way)
            host[way] += run_way(way, kSecondsPerRound);
    const double emulated = kRounds * kSecondsPerRound;
    const double old_us = (host[1] - host[0]) / emulated * 1e6;
    const double new_us = (host[2] - host[0]) / emulated * 1e6;
    std::printf("bench_desktop: presentation, %-9s at 200 %%: old %8.0f us, new %8.0f us per "
                "emulated second (machine alone %.0f us)\n",
                what, old_us, new_us, host[0] / emulated * 1e6);
}

double measure_fast_forward(const char* what)
{
    int frames = 0;
    static int* counter;
    counter = &frames;
    static FrontEnd presenting = kSilentFrontEnd;
    presenting.screen_present = [](void*) {
        ++*counter;
        new_view->present(ef9345_frame_changes(render_tracking));
    };
    front_end = &presenting;
    RunLoop loop(vg5000, new_view);
    loop.set_toggled(true);
    loop.start();
    QElapsedTimer t;
    t.start();
    QTimer::singleShot(5000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    const double host = static_cast<double>(t.nsecsElapsed()) / 1e9;
    const double own = loop.speed();
    loop.stop();
    const double factor = frames / 50.0 / host;
    std::printf("bench_desktop: fast forward, %-9s: %.1f emulated s in %.2f s: %.0f x real "
                "time (the loop's own last measure %.0f x; target >= 100 x)\n",
                what, frames / 50.0, host, factor, own);
    return factor;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_desktop SHARED_DIR\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string roms = std::string(argv[1]) + "/roms";
    const RomLoadReport report = rom_load_images(vg5000, roms.c_str());
    if (!report.usable[1]) {
        std::fprintf(stderr, "bench_desktop: skipped: %s", report.message.c_str());
        return 0;
    }
    int qt_argc = 1;
    QApplication app(qt_argc, argv);
    front_end = &kSilentFrontEnd;
    config.rom_version = 1;
    config.cpu_khz = 4000;
    config.ram_expansion = 0;
    machine_select_ram(machine, cpu, config);
    sound_init(sound_out, false);
    hard_reset(vg5000);
    run_samples(3 * kSoundRate);

    OldView old;
    ScreenView view(screen, ef9345, nullptr);
    old_view = &old;
    new_view = &view;
    for (QWidget* w : {static_cast<QWidget*>(&old), static_cast<QWidget*>(&view)}) {
        w->resize(672, 540);
        w->show();
    }
    QCoreApplication::processEvents();

    measure_presentation("idle");
    type("10 PRINT I;\"SCROLLING TEXT, LINE AFTER LINE\"\r20 I=I+1\r30 GOTO 10\rRUN\r");
    measure_presentation("scrolling");
    measure_fast_forward("scrolling");
    program_reset(vg5000); // Escape: BASIC restarts, then a loop that draws nothing
    run_samples(kSoundRate);
    type("NEW\r10 GOTO 10\rRUN\r");
    measure_fast_forward("10 GOTO 10");
    return 0;
}
