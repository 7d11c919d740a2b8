// A burst of 100,000 console reports for one bound control, made on a worker thread while
// the GUI thread is driven only by the host loop's 1 ms tick: how long the burst takes on
// the worker, when the control paints the burst's last value (the clock stops at that
// paint, not at the control's value), and what it costs the GUI thread (updates shown,
// paints of the control).
// Run with QT_QPA_PLATFORM=offscreen. Figures: release preset.
#include <appserver.h>
#include <consolecatalogue.h>
#include <consolememapi.h>
#include <ctextslider_orbix.h>
#include <hostloop.h>

#include "controlpaints.h"

#include <QApplication>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kReports = 100000;
constexpr int kFromConsole = 1; // the token of the console's own writes

} // namespace

int main()
{
    CAppServer_orbix *server = CAppServer_orbix::Instance();
    {
        CConsoleMemAPI_orbix model;
        QWidget window;
        auto *slider = new CTextSlider_orbix(&window);
        slider->setMaxValue(6000);
        slider->setRangeDiv(10);
        slider->setNamedAddress(QStringLiteral("07kInputFadeTime/kFadeTime"));
        model.bindWidgetTree(&window, 0);
        window.resize(120, 40);
        slider->setGeometry(0, 0, 100, 15);
        window.show();
        NS_Platform::RunEventLoopUntil([] { return false; }, 50);

        int shown = 0;
        QObject::connect(slider, &CTextSlider_orbix::valueChanged, [&shown] { ++shown; });
        const int module = CConsoleCatalogue_orbix::instance().block(u"kInputFadeTime")->moduleId;
        const int last = 4321;
        ControlPaints paints({slider}, [slider, last](QWidget *) { return slider->value() == last; });

        std::atomic<bool> done{false};
        std::atomic<long long> burstNs{0};
        const auto start = Clock::now();
        paints.start();
        std::thread console([&] {
            const auto begin = Clock::now();
            for (int i = kReports - 1; i >= 0; --i)
                model.setValue(module, 1, 7, i == 0 ? last : i % 6000, kFromConsole, 1);
            burstNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - begin).count();
            done = true;
        });
        NS_Platform::RunEventLoopUntil([&] { return done.load() && paints.allShown(); }, 120000);
        const double untilShownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        console.join();
        // Whatever is still queued is delivered and counted too.
        NS_Platform::RunEventLoopUntil([] { return false; }, 20);

        std::printf("burst of %d reports: %.1f ms on the console thread (%.0f ns a report)\n", kReports,
                    double(burstNs.load()) / 1e6, double(burstNs.load()) / kReports);
        if (paints.allShown())
            std::printf("last value painted %.1f ms after the burst began\n", paints.untilAllShownMs());
        else
            std::printf("the last value was never painted (waited %.0f ms)\n", untilShownMs);
        std::printf("GUI thread: %d updates shown; %s\n", shown, paints.distribution().c_str());
    }
    server->release();
    NS_Platform::RunEventLoopUntil([] { return qApp == nullptr; }, 10000);
    return 0;
}
