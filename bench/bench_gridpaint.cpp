// The bit grid of the recall safe window: a full repaint of a bound 184 x 9 grid, with
// its drawn background kept and drawn anew; then every parameter of a window of that
// size (two grids, 283 buttons) changed once on a worker thread while the GUI thread is
// driven only by the host loop's 1 ms tick: how long until every control has painted its
// new value (the clock stops at that paint, not at the control's value), and how many
// times each control paints (min / median / max; a control that never painted counts).
// Run with QT_QPA_PLATFORM=offscreen. Figures: release preset.
#include <appserver.h>
#include <cgrid_orbix.h>
#include <conoffbutton_orbix.h>
#include <consolecatalogue.h>
#include <consolememapi.h>
#include <hostloop.h>

#include "controlpaints.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFromConsole = 1; // the token of the console's own writes
// Repaints of each kind: the two kinds take turns, so the loop renders 600 times.
constexpr int kRepaints = 300;

// The name must be in the catalogue, since the block found is dereferenced at once.
int moduleId(const char16_t *block)
{
    return CConsoleCatalogue_orbix::instance().block(QStringView(block))->moduleId;
}

// Builds the grid used both for the repaint timing and in the full window; the parent owns it.
CGrid_orbix *inputGrid(QWidget *parent)
{
    auto *grid = new CGrid_orbix(parent);
    grid->setHorCount(184);
    grid->setVerCount(9);
    grid->setCellWidths(QStringLiteral("28"));
    grid->setGridWidths(QStringLiteral("2,2,2,2,2,2,2,2,2"));
    // Four heights repeated 46 times give 184, one for each of the setHorCount lines, as the nine
    // widths above go with setVerCount.
    grid->setGridHeights(QStringLiteral("2,2,2,4,").repeated(46));
    // The second rectangle starts at 64 and 64 + 120 = 184, so the lines below the 64 input
    // elements are all disabled.
    grid->setDisabledRects(QStringLiteral("(3, 56, 3, 8);(0, 64, 9, 120)"));
    grid->setCursorThickness(4);
    QPixmap ball(9, 9);
    ball.fill(Qt::transparent);
    {
        // The enclosing block ends this painter, so the drawing is finished before the grid is
        // given the pixmap.
        QPainter painter(&ball);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(60, 200, 100));
        painter.drawEllipse(0, 0, 8, 8);
    }
    grid->setBallImg(ball);
    grid->setNamedAddress(QStringLiteral("FEkInputFadeTime/kFadeTime"));
    grid->setBitOrder(QStringLiteral("0,63:0,1,2,3,4,6,5,9,7"));
    grid->setAutoUpdates(true);
    grid->setGeometry(QRect(QPoint(0, 0), grid->sizeHint()));
    return grid;
}

// Takes a copy, so the caller's samples keep their order. It needs at least one sample; of 300 it
// returns v[150], the upper of the two middle ones.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main()
{
    // main makes no QApplication of its own, so the server comes before any widget. The block
    // below destroys the windows and the model before the server is released.
    CAppServer_orbix *server = CAppServer_orbix::Instance();
    {
        CConsoleMemAPI_orbix model;
        const int inputFade = moduleId(u"kInputFadeTime");
        for (int e = 0; e < 64; ++e)
            model.setValue(inputFade, 1, e, (e * 37) & 0x2FF, kFromConsole, 1);

        // A full repaint of the bound grid.
        {
            // Never shown: render() paints the grid straight into an image of its own size.
            QWidget window;
            CGrid_orbix *grid = inputGrid(&window);
            model.bindWidgetTree(&window, 0);
            QImage image(grid->size(), QImage::Format_ARGB32_Premultiplied);
            std::vector<double> kept, fresh;
            for (int i = 0; i < kRepaints; ++i) {
                for (bool drawBackground : {false, true}) {
                    // Cleared before the clock starts, so only the redrawing is timed. That
                    // repaint leaves a background behind for the next kept one.
                    if (drawBackground)
                        grid->clearBG();
                    const auto begin = Clock::now();
                    grid->render(&image);
                    (drawBackground ? fresh : kept)
                        .push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
                }
            }
            std::printf("full repaint of a bound 184 x 9 grid: median %.3f ms with its background kept, "
                        "%.3f ms drawing it anew (%d repaints each)\n",
                        median(kept), median(fresh), kRepaints);
        }

        // A window of the recall safe's size; every parameter changed once on a worker.
        QWidget window;
        window.resize(900, 3000);
        CGrid_orbix *input = inputGrid(&window);
        auto *output = new CGrid_orbix(&window);
        output->setHorCount(36);
        output->setVerCount(8);
        output->setCellWidths(QStringLiteral("28"));
        output->setGridWidths(QStringLiteral("2,2,2,2,2,2,9,2"));
        output->setNamedAddress(
            QStringLiteral("FEkMixFadeTime/kFadeTime;08FEkMatrixFadeTime/kFadeTime;04FEkStereoFadeTime/kFadeTime"));
        output->setBitOrder(QStringLiteral("0,35:0,1,2,4,3,7,5,6"));
        output->setAutoUpdates(true);
        output->setGeometry(QRect(QPoint(200, 0), output->sizeHint()));
        // Ties a button to the parameter the worker writes for it. The window owns the button.
        struct Bound
        {
            COnOffButton_orbix *button;
            int module;
            int parameter;
            int element;
        };
        std::vector<Bound> buttons;
        // The counts add up to 283 buttons. The name goes into the button's address and the number
        // into setValue, so both must mean the same parameter, or the button never shows its
        // change.
        const struct
        {
            const char16_t *block;
            const char *parameter;
            int number;
            int count;
        } blocks[] = {{u"kSetupOutPortPhase", "kPhase", 0, 111},  {u"kMuteSafeInput", "kMuteSafeOn", 0, 64},
                      {u"kInputFadeTime", "kFadeLevelOn", 0, 64}, {u"kMixFadeTime", "kFadeLevelOn", 0, 24},
                      {u"kMatrixFadeTime", "kFadeLevelOn", 0, 8}, {u"kStereoFadeTime", "kFadeLevelOn", 0, 4},
                      {u"kDCAFadeTime", "kFadeLevelOn", 0, 8}};
        for (const auto &block : blocks) {
            for (int e = 0; e < block.count; ++e) {
                auto *button = new COnOffButton_orbix(&window);
                const int n = int(buttons.size());
                button->setGeometry(400 + 22 * (n % 20), 15 * (n / 20), 20, 13);
                // The element goes in front as two hex digits: element 110 of the first block
                // gives 6EkSetupOutPortPhase/kPhase.
                button->setNamedAddress(QString::asprintf("%02X", e) + QString::fromUtf16(block.block)
                                        + QLatin1Char('/') + QLatin1String(block.parameter));
                buttons.push_back({button, moduleId(block.block), block.number, e});
            }
        }
        // Comes after every child has its address, since the tree is bound as it stands now.
        model.bindWidgetTree(&window, 0);
        window.show();
        // The condition is never true, so this runs for the whole 100 ms and lets the first paints
        // pass before counting starts.
        NS_Platform::RunEventLoopUntil([] { return false; }, 100);

        QList<QWidget *> controls{input, output};
        for (const Bound &b : buttons)
            controls.push_back(b.button);
        // What each control shows once it painted the burst's value: the grids their
        // last cells, which the burst changes last.
        ControlPaints paints(controls, [input, output](QWidget *control) {
            // Element 63 starts at (63 * 37) & 0x2FF = 0x1B, with bit 9 clear, and the burst
            // writes 0x23F. Column 7 shows bit 9, so this cell turns to 1 only with the new value.
            if (control == input)
                return input->valueAt(63, 7) == 1;
            if (control == output)
                return output->valueAt(35, 5) == 1;
            return static_cast<COnOffButton_orbix *>(control)->isOn();
        });

        const int mixFade = moduleId(u"kMixFadeTime");
        const int matrixFade = moduleId(u"kMatrixFadeTime");
        const int stereoFade = moduleId(u"kStereoFadeTime");
        std::atomic<bool> done{false};
        std::atomic<long long> burstNs{0};
        const auto start = Clock::now();
        // Counting starts before the worker exists, so no paint caused by the burst is missed.
        paints.start();
        // The worker uses main's locals by reference, so it must be joined before they go out of
        // scope.
        std::thread console([&] {
            const auto begin = Clock::now();
            // No value here equals the one set at the start, so each write is a real change.
            for (int e = 0; e < 64; ++e)
                model.setValue(inputFade, 1, e, 0x200 | e, kFromConsole, 1);
            for (int e = 0; e < 24; ++e)
                model.setValue(mixFade, 1, e, 0x80 | e, kFromConsole, 1);
            for (int e = 0; e < 8; ++e)
                model.setValue(matrixFade, 1, e, 0x80 | e, kFromConsole, 1);
            for (int e = 0; e < 4; ++e)
                model.setValue(stereoFade, 1, e, 0x80 | e, kFromConsole, 1);
            // These are parameter 0 of their modules while the grids use parameter 1, so no button
            // write touches a grid's value.
            for (const Bound &b : buttons)
                model.setValue(b.module, b.parameter, b.element, 1, kFromConsole, 1);
            burstNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - begin).count();
            done = true;
        });
        const int changes = 64 + 36 + int(buttons.size());
        // Ends at the last awaited paint or after 60 seconds. allShown() is asked only once the
        // worker has finished.
        NS_Platform::RunEventLoopUntil([&] { return done.load() && paints.allShown(); }, 60000);
        const double untilShownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        console.join();
        // Paints still to come are counted too.
        NS_Platform::RunEventLoopUntil([] { return false; }, 50);

        std::printf("%d parameters of %lld controls changed on a worker in %.2f ms\n", changes,
                    static_cast<long long>(controls.size()), double(burstNs.load()) / 1e6);
        // The time printed comes from the paint counter; untilShownMs also holds the loop's return
        // and serves only the failure message.
        if (paints.allShown())
            std::printf("every control painted its new value %.1f ms after the changes began\n",
                        paints.untilAllShownMs());
        else
            std::printf("%lld controls never painted their new value (waited %.0f ms)\n",
                        static_cast<long long>(paints.notShown()), untilShownMs);
        std::printf("paints: %d in all; %s\n", paints.totalPaints(), paints.distribution().c_str());
    }
    server->release();
    // Keeps the loop turning until the application object is gone, for 10 seconds at most.
    NS_Platform::RunEventLoopUntil([] { return qApp == nullptr; }, 10000);
    return 0;
}
