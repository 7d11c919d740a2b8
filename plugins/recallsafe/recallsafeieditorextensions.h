#pragma once

#include "recallsafe.h"
#include "recallsafeaddon.h"

#include <trecallpagewindow.h>

// The recall safe window: the form with the window interface.
class RecallSafeIEditorExtensions : public TRecallPageWindow_orbix<RecallSafe, RecallSafeAddOn>
{
    Q_OBJECT

public:
    using TRecallPageWindow_orbix::TRecallPageWindow_orbix;
};
