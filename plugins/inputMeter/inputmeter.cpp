/*
 * Builds the input level page and keeps its meter cells and pair rows in lists. The constructor
 * makes the button and the popup, languageChange() gives both their parameter addresses, and
 * init() then creates the cells and fills the popup. A change of the meter point comes in through
 * handle_meterModeInputChange(), which passes it on with the input page's kind.
 */
#include "inputmeter.h"

#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <formcontrols.h>

#include <QFrame>

using namespace NSMeterCommon;

inputMeter::inputMeter(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : CMeterPage(parent, name ? name : "inputMeter", flags)
{
    input_base
        = meterPageBase(this, "inputMeterLayout", "input_meter", "input_base", "brev_metr_bak_input.png", &input_meter);

    onoff_peakhold = NSFormControls::pictureButton(input_base, QStringLiteral("onoff_peakhold"), QRect(286, 30, 51, 11),
                                                   QStringLiteral("brev_metr_nsw_peakhold.png"));

    popup_inpoint = meterPointPopup(input_base, "popup_inpoint", 199);

    languageChange();
    resize(QSize(705, 578).expandedTo(minimumSizeHint()));
    init();
}

inputMeter::~inputMeter() = default;

void inputMeter::init()
{
    // A temporary builder: its signal must be connected before createGroup() runs, or the cells
    // would never reach meterCells.
    meterLayout1 meters(nullptr, QPoint(59, 71), 0, 64, 24, 5, 28, true, QPoint(0, 0));
    connect(&meters, &meterLayout1::inputCreated, this, &inputMeter::inWidgetCreated);
    meters.createGroup(input_base);
    for (int row = 0; row < 2; ++row) {
        inStatLayout pairs(nullptr, QPoint(59, row == 0 ? 211 : 375), row, 1, 1, 0, 0, true, QPoint(0, 0));
        connect(&pairs, &inStatLayout::instateCreated, this, &inputMeter::instateWidgetCreated);
        pairs.createGroup(input_base);
    }
    // Empty pieces are dropped, so a text such as "A;;B;" would give two labels.
    popup_inpoint->setLabels(meterPointLabels(kInputMeters).split(QLatin1Char(';'), Qt::SkipEmptyParts));
}

void inputMeter::postInitialize()
{ }

void inputMeter::inWidgetCreated(QWidget *cell)
{
    if (cell)
        meterCells.append(cell);
}

void inputMeter::instateWidgetCreated(QWidget *row)
{
    if (row)
        stateCells.append(row);
}

// The window's notifier names this slot by its text signature, so a rename here must be made there
// too.
void inputMeter::handle_meterModeInputChange(int point)
{
    meterPointChanged(kInputMeters, point);
}

void inputMeter::languageChange()
{
    setWindowTitle(tr("METER"));
    onoff_peakhold->setText(QString());
    onoff_peakhold->setNamedAddress(QStringLiteral("00kSetupMeterSetup/kMeterSetupPeakHold"));
    popup_inpoint->setNamedAddress(QStringLiteral("00kSetupMeterSetup/kMeterSetupInpPoint"));
}
