// The GEQ form's unit: binding the widgets to the selected unit, and what the unit's state
// shows (availability, mode, gain scale, the PEQ band types).
#include "geq.h"

#include "geq_parts.h"
#include "geqconfirm.h"

#include <ceqcurve_orbix.h>
#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <csearchablepopup.h>
#include <csimplenotifier.h>
#include <cvaluecontrol_orbix.h>
#include <cvaluerangeproxy.h>
#include <imemapi.h>
#include <memoryrules.h>
#include <statedisplaywidget_orbix.h>
#include <tnameobserver.h>

#include <QLabel>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <utility>

using namespace GEQParts;

namespace {

constexpr int kActiveFxModule = 117;

// Limit types 0-3 (+-15, 12, 6 dB, -24 to 0 dB); from 3 on the curve's scale reads 0 to -40.
constexpr int kLastLimitType = 3;
constexpr int kWideScaleLimit = 3;
// The gains (half decibels, 48 for 0 dB) the curve spans under each scale: +20 to -20 dB,
// 0 to -40 dB.
constexpr std::pair<int, int> kCurveGains[] = {{8, 88}, {-32, 48}};

enum TBandType { kPeaking = 0, kShelf = 1, kFilter = 2 };

} // namespace

bool GEQ::isLocked() const
{
    return false;
}

IClientServices *GEQ::addOnServices() const
{
    return nullptr;
}

int GEQ::currentUnit() const
{
    return unitSelector ? unitSelector->value() : -1;
}

// Attaches the window to the console model once. The argument is unused, and no other method here
// creates unitSelector, so most of them return early or use fallbacks until this has run with a
// model.
void GEQ::postInitialize(int)
{
    IMemAPI *model = getMemAPI();
    // unitSelector doubles as the mark that the watches exist: a second call creates nothing
    // twice, and a call without a model leaves the way open for a later one.
    if (!unitSelector && model) {
        const auto watch = [&](const char *address, const char *slot, QObject *object = nullptr, int element = -1) {
            return CSimpleNotifier_orbix::Create(*model, this, latin1(address), element, slot, object, nullptr);
        };
        watch("FEkGEQ/kGEQOn", SLOT(updateGainFaders(int)));
        unitSelector = new CValueRangeProxy_orbix(this);
        unitSelector->setRange(0, kUnits - 1);
        watch("00kBackupKeySelect/kKeySelectGEQ", SLOT(updateUnitChange(int)), unitSelector);
        // The same address is watched twice on purpose: the watch above leads to the delayed
        // rebinding, this one to unitChanged(), which closes open questions.
        watch("00kBackupKeySelect/kKeySelectGEQ", SLOT(reportUnitSelection()));
        // A question closes on just one of the two signals, so the unit change is passed on to
        // those that listen for closePatchConfirmDialog().
        connect(this, &GEQ::unitChanged, this, &GEQ::closePatchConfirmDialog);
        insertNameObserver = TNameObserver_orbix::CreateAndConnect(
            insertName,
            latin1("FEkNameInputChannel/kNameShort;18FEkNameMixModule/kNameShort;08FEkNameMatrixModule/kNameShort;"
                   "04FEkNameStereoOutModule/kNameShort"),
            false);
        // On, limit type and flat share one slot because doUpdateGainFaders() reads the present
        // values again and needs none of the reported ones.
        limitTypeNotifier = watch("FEkGEQ/kGEQLimitType", SLOT(updateGainFaders(int)));
        flatNotifier = watch("FEkGEQ/kGEQFlat", SLOT(updateGainFaders(int)));
        // Both patch directions report to one slot; showInsertSelection() reads the two notifiers
        // kept here to decide which value counts.
        inPatchNotifier = watch("FEkPatchInGEQSrc/kGEQIn", SLOT(setInsertSelection(int)));
        outPatchNotifier = watch("FEkPatchOutGEQSrc/kGEQIn", SLOT(setInsertSelection(int)));
        connect(insert, qOverload<int>(&CPopup_orbix::rawSelectionChanged), this, &GEQ::setInsertSelectionByUI);
        // It only carries the unit to the insert question; it watches no cells here.
        searchablePopup = new CSearchablePopup(this);
        searchablePopup->setPopup(insert, false);
        searchablePopup->setMemAPI(model);
        searchablePopup->setOffsetProxy(unitSelector);
        insert->setUserConfirmAction(new GEQPatchIConfirmUserAction(model, this, searchablePopup));
        watch("00kSetupPairMode/kPairMode", SLOT(handle_pair_mode_change(int)), nullptr, 0);
        watch("FEkPEQ/kEQ1Type", SLOT(eq1TypeChanged(int)));
        watch("FEkPEQ/kEQ4Type", SLOT(eq4TypeChanged(int)));
        watch("FEkPEQ/kEQ5Type", SLOT(eq5TypeChanged(int)));
        watch("FEkPEQ/kEQ8Type", SLOT(eq8TypeChanged(int)));
        watch("FEkGeqPeq/kPeqSelected", SLOT(peqSelectedChanged(int)));
        watch("00kNumActiveFx/kActiveFx", SLOT(numActiveFxChanged(int)));
        geq->setOnOffConfirm(new EQTypeChangeConfirm(this, false));
        peq->setOnOffConfirm(new EQTypeChangeConfirm(this, true));
    }
    // The count starts at 1 in the class, so a report that reaches countUnitChange() before this
    // line makes it 2 or more and starts no timer. Zero lets the next report start one.
    unitChangeCount = 0;
}

// Ties the unit buttons to the selector in both directions. It needs the selector from
// postInitialize() and does nothing before that.
void GEQ::connectSelectionProxy()
{
    if (!unitSelector)
        return;
    if (isLocked()) {
        unitSelector->disableActiveMode();
        library->setEnabled(false);
    }
    for (COnOffButton_orbix *button : module) {
        connect(unitSelector, &CSimpleNotifier_orbix::valueChanged, button, &COnOffButton_orbix::setNonBoolValue);
        connect(button, &COnOffButton_orbix::valueChanged, unitSelector, &CValueRangeProxy_orbix::setValue);
        button->setSelectionObject(unitSelector);
        // The connections carry later changes only, so each button is given the present unit here.
        button->setNonBoolValue(unitSelector->value());
    }
}

void GEQ::selectUnit(int unit)
{
    // A unit chosen before the selector exists is dropped, not kept for later.
    if (unitSelector)
        unitSelector->setValue(unit);
}

void GEQ::updateUnitChange(int)
{
    // The reported value is not passed on, since performUnitChange() asks the selector for the
    // unit.
    m_unitChangeHop.request();
}

void GEQ::reportUnitSelection()
{
    // The questions and the linking dialog that close on it are GUI objects.
    m_unitSelectionHop.request();
}

void GEQ::countUnitChange()
{
    // Only the step from 0 to 1 starts the timer. Five reports in a row bring the count to 5 but
    // cause one rebinding, after which performUnitChange() sets it back to 0.
    if (++unitChangeCount == 1)
        unitChangeTimer->start();
}

// Moves the whole window to the selector's unit: first the bindings, then the parts that depend on
// the unit's mode or availability.
void GEQ::performUnitChange()
{
    IMemAPI *model = getMemAPI();
    if (!model || !unitSelector)
        return;
    const int unit = unitSelector->value();
    // Bound again, the selector reports its unit once more: held as counted, so that
    // the rebinding starts no further change of its own.
    unitChangeCount = std::max(unitChangeCount, 1);
    model->bindWidgetTree(this, unit);
    // The name observer is bound by the insert's name index, not by the unit, so it is set
    // separately once the tree is bound.
    setInsertNameSelection(selectedInsert);
    unitChangeCount = 0;
    // The library page depends on the mode of the unit just bound, so the helper is made anew even
    // when only the unit changed.
    rebuildLibraryHelper();
    pages->setCurrentWidget(model->getValue(kGeqPeqModule, 0, unit, 0, 0) == kPeqMode ? page_peq : page_geq);
    labelNotAvailable->setVisible(!isUnitAvailable());
}

// Active effects take units from the top. With 3 effects, 20 - 3 = 17, so units 0 to 16 are usable
// and 17 to 19 are not. Without model or selector the answer is true, which keeps the note hidden.
bool GEQ::isUnitAvailable() const
{
    IMemAPI *model = getMemAPI();
    if (!model || !unitSelector)
        return true;
    const int effects = model->getValue(kActiveFxModule, 0, 0, 0, 0);
    return kUnits - effects > unitSelector->value();
}

void GEQ::numActiveFxChanged(int)
{
    m_availabilityHop.request();
}

void GEQ::showAvailability()
{
    labelNotAvailable->setVisible(!isUnitAvailable());
}

void GEQ::peqSelectedChanged(int)
{
    // The mode is read again for the current unit when the request runs, so the reported value is
    // not needed.
    m_eqModeHop.request();
}

void GEQ::showEqMode()
{
    IMemAPI *model = getMemAPI();
    if (!model || !unitSelector)
        return;
    const int unit = unitSelector->value();
    const bool peqMode = model->getValue(kGeqPeqModule, 0, unit, 0, 0) == kPeqMode;
    pages->setCurrentWidget(peqMode ? page_peq : page_geq);
    // One switch serves both pages, so its address changes with the mode and it must then be bound
    // to the unit again. doUpdateGainFaders() takes the on state from this switch's key.
    geq_on_off_switch->setNamedAddress(latin1(peqMode ? "FEkPEQ/kEQOn" : "FEkGEQ/kGEQOn"));
    model->bindWidgetTree(geq_on_off_switch, unit);
    rebuildLibraryHelper();
    placeNotAvailableLabel(peqMode);
}

void GEQ::placeNotAvailableLabel(bool peqMode)
{
    QWidget *curve = peqMode ? static_cast<QWidget *>(the_eqCurve) : static_cast<QWidget *>(the_curve);
    // One label serves both curves. Qt hides a widget when its parent is set, and positions count
    // from the parent, so moving and showing come after this.
    if (labelNotAvailable->parentWidget() != curve)
        labelNotAvailable->setParent(curve);
    const QRect area = curve->rect();
    const QRect note = labelNotAvailable->rect();
    labelNotAvailable->move((area.width() - note.width()) / 2, (area.height() - note.height()) / 2);
    labelNotAvailable->setVisible(!isUnitAvailable());
}

// The gain display.

void GEQ::updateGainFaders(int)
{
    m_gainUpdateHop.request();
}

void GEQ::countGainUpdate()
{
    if (++gainUpdateCount == 1)
        gainUpdateTimer->start();
}

void GEQ::doUpdateGainFaders()
{
    const int limitType = limitTypeNotifier ? limitTypeNotifier->readValue() : 0;
    // The scale display gets 0 to 3 only; a limit type of 5 would show as 3. The gain range below
    // is asked for with the unclamped value.
    fader_scale_bgnd->setValue(std::clamp(limitType, 0, kLastLimitType));
    eqflat->setOn(flatNotifier && flatNotifier->readValue() != 0);

    IMemAPI *model = getMemAPI();
    if (!gainFaders.isEmpty()) {
        const TParameterKey on = geq_on_off_switch->parameterKey();
        // The key's index stands for the unit the switch is bound to. Without a model the faders
        // are drawn as off.
        const bool off = !model || model->getValue(on.moduleId, on.parameter, on.index, 0, 0) == 0;
        // The faders reach what the console keeps the gains within, and their scale shows.
        const auto [lowest, highest] = CMemoryRules_orbix::geqGainRange(limitType);
        // The background's children can include other widgets, so whatever is not a fader is
        // skipped.
        for (QObject *child : fader_scale_bgnd->children()) {
            auto *fader = qobject_cast<CFader_orbix *>(child);
            if (!fader)
                continue;
            fader->setValueLimits(lowest, highest);
            fader->useDisabledImage(off);
            fader->updateErasePixmap(nullptr);
            fader->update();
        }
    }

    // One index picks both the pictures and the curve's span. Limit type 2 gives 0 and gains 8 to
    // 88; type 3 gives 1 and -32 to 48, where (-32 - 48) / 2 is -40 dB.
    const std::size_t scale = limitType >= kWideScaleLimit ? 1 : 0;
    for (auto [display, pictures] :
         {std::pair{top_left_scale, &leftScalePixmaps}, std::pair{top_right_scale, &rightScalePixmaps}}) {
        display->setCombinedImage((*pictures)[scale]);
        display->updateErasePixmap(nullptr);
        display->update();
    }
    the_curve->setShownGains(kCurveGains[scale].first, kCurveGains[scale].second);
    // Reset last, so that an update counted while the widgets are being set starts no further
    // pass.
    gainUpdateCount = 0;
}

// The PEQ band types.

void GEQ::eq1TypeChanged(int type)
{
    // The hops follow the order of kTypedBands: 0, 1, 2 and 3 carry bands 1, 4, 5 and 8. Each band
    // has its own, so reports of different bands stay apart.
    m_bandTypeHops[0].report(type);
}

void GEQ::eq4TypeChanged(int type)
{
    m_bandTypeHops[1].report(type);
}

void GEQ::eq5TypeChanged(int type)
{
    m_bandTypeHops[2].report(type);
}

void GEQ::eq8TypeChanged(int type)
{
    m_bandTypeHops[3].report(type);
}

void GEQ::showBandType(int bandIndex, int type)
{
    // Bands count from 1 and the widget arrays from 0: index 2 is band 5, whose dials are at
    // position 4.
    const int band = kTypedBands[bandIndex];
    applyBandType(type, band, dialQ[band - 1], labelQ[band - 1], dialG[band - 1]);
}

void GEQ::applyBandType(int bandType, int band, QWidget *qDial, QWidget *qLabel, CDial_orbix *gainDial)
{
    QString address;
    switch (bandType) {
    case kPeaking:
    case kShelf:
        // Q can be set for a peaking band only; a shelf keeps its gain dial but has Q disabled.
        qDial->setEnabled(bandType == kPeaking);
        qLabel->setEnabled(bandType == kPeaking);
        address = QString::asprintf("FEkPEQ/kEQ%dG", band);
        gainDial->changeAltAddressMode(false);
        break;
    case kFilter:
        qDial->setEnabled(false);
        qLabel->setEnabled(false);
        // As a filter the band has no gain to set, so the gain dial takes over the filter's on
        // parameter: band 1 gets FEkPEQ/kEQ1HPFOn, band 4 gets FEkPEQ/kEQ4LPFOn.
        address = QString::asprintf("FEkPEQ/kEQ%d%sOn", band, band == 1 || band == 5 ? "HPF" : "LPF");
        gainDial->changeAltAddressMode(true);
        break;
    default:
        break;
    }
    gainDial->setNamedAddress(address);
    if (IMemAPI *model = getMemAPI(); model && unitSelector)
        model->bindProxy(gainDial, currentUnit());
}
