/*
 * Ties the input level page to a model by watching the meter point and attaching level labels for
 * the cells.
 */
#include "inputmeterieditorextensions.h"

#include <csimplenotifier.h>

inputMeterIEditorExtensions::inputMeterIEditorExtensions(const TEditorWindowContext_orbix &context)
    : TMeterPageWindow_orbix<inputMeter>(context, "InputMeter")
{ }

void inputMeterIEditorExtensions::attachPage(IMemAPI *model)
{
    // The leading 1 is the mark Qt's SLOT() macro puts before a signature.
    CSimpleNotifier_orbix::Create(*model, this, QStringLiteral("00kSetupMeterSetup/kMeterSetupInpPoint"), 0,
                                  "1handle_meterModeInputChange(int)", nullptr, nullptr);
    attachLevelLabels(model, 0, int(meterCells.size()), "kInputFader/kFader", 0);
}
