/*
 * Builds the input gain-reduction page and switches its meters between the gate's and the
 * compressor's reduction. The constructor makes the frame, label and buttons, then init() fills
 * the frame with cells that the layouts hand back by signal. A click goes through one of the two
 * mode handlers to applyMode(), which sets buttons and label from s_compGRMode and gives the
 * meters new addresses. The flag is static and outlives a window, so a window shows the current
 * choice only once its own applyMode() has run.
 */
#include "inputgrmeter.h"

#include <cmeter_orbix.h>
#include <conoffbutton_orbix.h>
#include <formcontrols.h>
#include <imemapi.h>
#include <statedisplaywidget_orbix.h>

#include <QFrame>
#include <QSignalBlocker>

using namespace NSMeterCommon;

bool inputGRMeter::s_compGRMode = false;

inputGRMeter::inputGRMeter(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : CMeterPage(parent, name ? name : "inputGRMeter", flags)
{
    ingr_base = meterPageBase(this, "inputGRMeterLayout", "input_gr", "ingr_base", "brev_metr_bak_ingr.png", &input_gr);

    label_CompGr = NSFormControls::stateDisplay(ingr_base, QStringLiteral("label_CompGr"), QRect(32, 30, 94, 10),
                                                QStringLiteral("brev_metr_txt_comp_gate_gr.png"), 2);

    onoff_gate = NSFormControls::pictureButton(ingr_base, QStringLiteral("onoff_gate"), QRect(151, 30, 51, 11),
                                               QStringLiteral("brev_metr_nsw_gate.png"));
    onoff_gate->setInvertedLogic(false);
    onoff_comp = NSFormControls::pictureButton(ingr_base, QStringLiteral("onoff_comp"), QRect(208, 30, 51, 11),
                                               QStringLiteral("brev_metr_nsw_comp.png"));
    onoff_comp->setOn(false);
    onoff_comp->setInvertedLogic(true);
    onoff_comp->setBoolClipValue(0);

    languageChange();
    resize(QSize(704, 577).expandedTo(minimumSizeHint()));
    // Connected after the setOn() above, so that setting up the button runs no handler.
    connect(onoff_comp, &COnOffButton_orbix::stateChanged, this, &inputGRMeter::habdle_meterModeCompChange);
    connect(onoff_gate, &COnOffButton_orbix::stateChanged, this, &inputGRMeter::habdle_meterModeGateChange);
    init();
}

inputGRMeter::~inputGRMeter() = default;

void inputGRMeter::init()
{
    {
        // The layout object lives only for this block, so the connection has to stand before
        // createGroup() makes the cells.
        meterLayout3 meters(nullptr, QPoint(59, 81), 0, 56, 24, 5, 43, true, QPoint(0, 0));
        connect(&meters, &meterLayout3::ingrCreated, this, &inputGRMeter::ingrWidgetCreated);
        meters.createGroup(ingr_base);
    }
    for (int row = 0; row < 2; ++row) {
        ingrStatLayout pairs(nullptr, QPoint(59, row == 0 ? 204 : 368), row, 1, 1, 0, 0, true, QPoint(0, 0));
        connect(&pairs, &ingrStatLayout::ingrstateCreated, this, &inputGRMeter::ingrstateWidgetCreated);
        pairs.createGroup(ingr_base);
    }
}

void inputGRMeter::postInitialize()
{ }

void inputGRMeter::ingrWidgetCreated(QWidget *cell)
{
    // A cell's position in this list is the channel number readdressMeters() uses, so the order of
    // arrival matters.
    if (cell)
        meterCells.append(cell);
}

void inputGRMeter::ingrstateWidgetCreated(QWidget *row)
{
    if (row)
        stateCells.append(row);
}

void inputGRMeter::habdle_meterModeCompChange(int state)
{
    if (s_compGRMode) {
        // A click on the lit button leaves it lit.
        if (state != 2) {
            // The blocker keeps this setOn() from calling the handler again.
            const QSignalBlocker quiet(onoff_comp);
            onoff_comp->setOn(true);
        }
        return;
    }
    if (state != 2)
        return;
    // The flag changes first, because applyMode() reads the mode from it.
    s_compGRMode = true;
    applyMode();
}

void inputGRMeter::habdle_meterModeGateChange(int state)
{
    if (!s_compGRMode) {
        if (state != 2) {
            const QSignalBlocker quiet(onoff_gate);
            onoff_gate->setOn(true);
        }
        return;
    }
    if (state != 2)
        return;
    s_compGRMode = false;
    applyMode();
}

void inputGRMeter::applyMode()
{
    {
        const QSignalBlocker quietGate(onoff_gate);
        const QSignalBlocker quietComp(onoff_comp);
        onoff_gate->setOn(!s_compGRMode);
        onoff_comp->setOn(s_compGRMode);
    }
    // Of the label's two images, 0 goes with COMP and 1 with GATE.
    label_CompGr->setValue(s_compGRMode ? 0 : 1);
    readdressMeters();
}

void inputGRMeter::readdressMeters()
{
    // Without a model the meters keep their old addresses, while buttons and label have already
    // changed.
    IMemAPI *model = getMemAPI();
    if (!model)
        return;
    const QString name = s_compGRMode ? QStringLiteral("kMeterInputRaw/kMeterInCompGR")
                                      : QStringLiteral("kMeterInputRaw/kMeterInGateGR");
    for (int i = 0; i < meterCells.size(); ++i) {
        auto *meter = meterCells.at(i)->findChild<CMeter_orbix *>();
        if (!meter)
            continue;
        // The channel leads the address as two hex digits: cell 10 in COMP mode gives
        // "0akMeterInputRaw/kMeterInCompGR".
        meter->setNamedAddress(QString::asprintf("%02x", i) + name);
        meter->setMeterSelector(CMeter_orbix::kSelectorGainReduction);
        model->bindWidgetTree(meter, i);
    }
}

void inputGRMeter::languageChange()
{
    setWindowTitle(tr("METER"));
    onoff_gate->setText(QString());
    onoff_comp->setText(QString());
}
