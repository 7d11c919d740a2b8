/*
 * Builds the output meter page in two steps: the constructor makes the base, the peak hold button
 * and the two meter point popups, then init() lays out the meter cells and pair hearts. The layout
 * helpers report the widgets they make by signal, and the slots here collect them in the inherited
 * cell lists. A changed meter point comes in through one of the two handlers, which pass it on
 * with the kind of meter it concerns.
 */
#include "outputmeter.h"

#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <formcontrols.h>
#include <nsformcommon.h>

#include <QFrame>

using namespace NSMeterCommon;

outputMeter::outputMeter(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : CMeterPage(parent, name ? name : "outputMeter", flags)
{
    output_base = meterPageBase(this, "outputMeterLayout", "output_meter", "output_base", "brev_metr_bak_output.png",
                                &output_meter);

    onoff_peakhold2
        = NSFormControls::pictureButton(output_base, QStringLiteral("onoff_peakhold2"), QRect(472, 30, 51, 11),
                                        QStringLiteral("brev_metr_nsw_peakhold.png"));

    popup_meterpoint = meterPointPopup(output_base, "popup_meterpoint", 199);
    popup_cuepoint = meterPointPopup(output_base, "popup_cuepoint", 385);

    // Needs the button and both popups to exist, since it sets their addresses as well as the
    // title.
    languageChange();
    resize(QSize(704, 577).expandedTo(minimumSizeHint()));
    init();
}

outputMeter::~outputMeter() = default;

void outputMeter::init()
{
    NSFormCommon::setBackgroundPicture(output_base, "brev_metr_bak_output_orbix.png");
    {
        // Numbers 37-39 make no cell: the cue meters follow the stereo outputs.
        meterLayout2 meters(nullptr, QPoint(59, 71), 0, 41, 24, 5, 28, true, QPoint(0, 0));
        // The layout object dies at the end of this block, so the connection has to stand before
        // createGroup() or the cells would go unreported.
        connect(&meters, &meterLayout2::outputCreated, this, &outputMeter::outWidgetCreated);
        meters.createGroup(output_base);
    }
    for (int bus = 0; bus < 2; ++bus) {
        // The first pass puts 12 hearts at y 211, one per pair of the 24 mixes; the second puts 4
        // at y 376 for the 8 matrices.
        outStatLayout hearts(nullptr, QPoint(78, bus == 0 ? 211 : 376), bus, bus == 0 ? 12 : 4, 12, 42, 158, true,
                             QPoint(0, 0));
        connect(&hearts, &outStatLayout::outstateCreated, this, &outputMeter::outstateWidgetCreated);
        hearts.createGroup(output_base);
    }
    // The labels arrive as one string joined by semicolons; skipping empty parts keeps a trailing
    // semicolon from adding a blank label.
    popup_meterpoint->setLabels(meterPointLabels(kOutputMeters).split(QLatin1Char(';'), Qt::SkipEmptyParts));
    popup_cuepoint->setLabels(meterPointLabels(kCueMeters).split(QLatin1Char(';'), Qt::SkipEmptyParts));
}

void outputMeter::postInitialize()
{ }

void outputMeter::outWidgetCreated(QWidget *cell)
{
    if (cell)
        meterCells.append(cell);
}

void outputMeter::outstateWidgetCreated(QWidget *cell)
{
    if (cell)
        stateCells.append(cell);
}

void outputMeter::handle_meterModeOutputChange(int point)
{
    meterPointChanged(kOutputMeters, point);
}

void outputMeter::handle_meterModeCueChange(int point)
{
    meterPointChanged(kCueMeters, point);
}

void outputMeter::languageChange()
{
    setWindowTitle(tr("METER"));
    onoff_peakhold2->setText(QString());
    onoff_peakhold2->setNamedAddress(QStringLiteral("00kSetupMeterSetup/kMeterSetupPeakHold"));
    popup_meterpoint->setNamedAddress(QStringLiteral("00kSetupMeterSetup/kMeterSetupOutPoint"));
    popup_cuepoint->setNamedAddress(QStringLiteral("00kSetupMeterSetup/kMeterSetupCuePoint"));
}
