#pragma once

#include "hresult.h"

class QWidget;

namespace NS_Utilities {

// Asked by a control before it applies a value the user picked. The control keeps a
// plain pointer and never deletes the object: whoever made it keeps it alive for as
// long as the control may ask. Called on the GUI thread; it may run a modal question.
class IConfirmUserAction
{
public:
    // sender: the control that asks; oldValue: the raw value it shows now; newValue:
    // the raw value the user picked. S_OK applies the change, E_FAIL refuses it.
    virtual HRESULT confirm(QWidget *sender, int oldValue, int newValue) = 0;
};

} // namespace NS_Utilities
