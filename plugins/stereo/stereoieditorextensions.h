#pragma once

#include "cstin1_4.h"

#include <tstripwindow.h>

// The ST IN window: the four stereo input strips, folded by layers, bound to the
// elements 0, 2, 4 and 6; the console's surround mode and bus group lock the surround
// buses' send rows.
class StereoIEditorExtensions : public TStripWindow<CStin1_4>
{
    Q_OBJECT

public:
    explicit StereoIEditorExtensions(const TEditorWindowContext_orbix &context);

    IMemAPI *getMemAPI() const;

public slots:
    // Any thread: the console's surround mode or bus group.
    void handle_surrModeChange(int mode);
    void handle_surrBusAllocChange(int group);
};
