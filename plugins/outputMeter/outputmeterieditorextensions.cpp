/*
 * Connects the output meter page to a console model: two notifiers carry meter point changes to
 * the page's handlers, and three calls tie level labels to faders.
 */
#include "outputmeterieditorextensions.h"

#include <csimplenotifier.h>

outputMeterIEditorExtensions::outputMeterIEditorExtensions(const TEditorWindowContext_orbix &context)
    : TMeterPageWindow_orbix<outputMeter>(context, "OutputMeter")
{ }

void outputMeterIEditorExtensions::attachPage(IMemAPI *model)
{
    CSimpleNotifier_orbix::Create(*model, this, QStringLiteral("00kSetupMeterSetup/kMeterSetupOutPoint"), 0,
                                  "1handle_meterModeOutputChange(int)", nullptr, nullptr);
    CSimpleNotifier_orbix::Create(*model, this, QStringLiteral("00kSetupMeterSetup/kMeterSetupCuePoint"), 0,
                                  "1handle_meterModeCueChange(int)", nullptr, nullptr);
    // The cue cells have no fader.
    attachLevelLabels(model, 0, 24, "kMixFader/kFader", 0);
    // Cells follow on without gaps: mixes 0 to 23, matrices 24 to 31, stereo 32 to 35.
    attachLevelLabels(model, 24, 8, "kMatrixFader/kFader", 24);
    attachLevelLabels(model, 32, 4, "kStereoFader/kFader", 32);
}
