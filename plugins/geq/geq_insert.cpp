// The GEQ form's insert patch: the list of insert points and the name shown for it.
#include "geq.h"

#include "geq_parts.h"

#include <cnameeditor_orbix.h>
#include <cpopup_orbix.h>
#include <csimplenotifier.h>
#include <imemapi.h>
#include <nsformcommon.h>
#include <tnameobserver.h>

#include <QTimer>

using namespace NSFormCommon;
using namespace GEQParts;

namespace {

// Insert points: input channels, then the 36 outputs, then the cue and monitor inserts
// (no name shown); the names of outputs sit behind the 64 input names.
constexpr int kLastInputInsert = 56;
constexpr int kLastOutputInsert = 92;
constexpr int kOutputNameShift = 7;
constexpr int kLastInputName = 63;
const QColor kInputInsertText(165, 207, 211);
const QColor kOutputInsertText(255, 150, 0);
const QColor kOtherInsertText(255, 255, 255);
const QColor kInputNameText(0, 255, 0);
const QColor kOutputNameText(255, 165, 165);

} // namespace

// The insert patch.

void GEQ::setInsertSelection(int value)
{
    m_insertHop.report(value);
}

void GEQ::showInsertSelection(int value)
{
    if (inPatchNotifier && outPatchNotifier) {
        const int in = inPatchNotifier->readValue();
        const int out = outPatchNotifier->readValue();
        if (in != out)
            value = out != 0 ? out : in;
    }
    setInsertNameSelection(value);
    if (value == selectedInsert) {
        showInsertColour(value);
        insert->setSelectText(value, false);
        return;
    }
    selectedInsert = value;
    if (++insertTimerCount == 1)
        insertTimer->start();
}

void GEQ::doSetInsertSelection()
{
    insertTimerCount = 0;
    // The colour follows the value shown, also when only one patch parameter reported.
    showInsertColour(selectedInsert);
    insert->setRawSelection(selectedInsert);
}

void GEQ::showInsertColour(int value)
{
    if (value <= kLastInputInsert)
        insert->setButtonTextColor(kInputInsertText);
    else if (value <= kLastOutputInsert)
        insert->setButtonTextColor(kOutputInsertText);
    else
        insert->setButtonTextColor(kOtherInsertText);
}

void GEQ::setInsertSelectionByUI(int value)
{
    showInsertColour(value);
    if (value <= 0) {
        for (CSimpleNotifier_orbix *patch : {inPatchNotifier, outPatchNotifier}) {
            if (patch)
                patch->setValue(0);
        }
    } else if (value <= kLastInputInsert) {
        if (inPatchNotifier)
            inPatchNotifier->setValue(value);
    } else if (outPatchNotifier) {
        outPatchNotifier->setValue(value);
    }
}

void GEQ::setInsertNameSelection(int value)
{
    if (!insertNameObserver || !insertName)
        return;
    int nameIndex = -1;
    if (value >= 1 && value <= kLastInputInsert)
        nameIndex = value - 1;
    else if (value > kLastInputInsert && value <= kLastOutputInsert)
        nameIndex = value + kOutputNameShift;
    if (nameIndex < 0) {
        insertName->hide();
        return;
    }
    if (IMemAPI *model = getMemAPI())
        model->bindProxy(insertNameObserver, nameIndex);
    insertName->show();
    insertName->setColours(nameIndex > kLastInputName ? kOutputNameText : kInputNameText, kPatchGround);
}

void GEQ::handle_pair_mode_change(int mode)
{
    m_pairModeHop.report(mode);
}

void GEQ::rebuildInsertList(int pairMode)
{
    // The channel names in the list follow the pair mode.
    insert->forceDynamicListRecreation(pairMode);
}
