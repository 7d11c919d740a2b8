#pragma once

#include "selectiverecall.h"
#include "selectiverecalladdon.h"

#include <trecallpagewindow.h>

// The selective recall window: the form with the window interface.
class SelectiveRecallIEditorExtensions : public TRecallPageWindow_orbix<SelectiveRecall, SelectiveRecallAddOn>
{
    Q_OBJECT

public:
    using TRecallPageWindow_orbix::TRecallPageWindow_orbix;
};
