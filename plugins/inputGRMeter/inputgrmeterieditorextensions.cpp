#include "inputgrmeterieditorextensions.h"

inputGRMeterIEditorExtensions::inputGRMeterIEditorExtensions(const TEditorWindowContext_orbix &context)
    : TMeterPageWindow_orbix<inputGRMeter>(context, "InputGRMeter")
{ }

void inputGRMeterIEditorExtensions::attachPage(IMemAPI *model)
{
    attachLevelLabels(model, 0, int(meterCells.size()), "kInputFader/kFader", 0);
    // Set directly, so that no button's echo can turn the shared mode over.
    applyMode();
}
