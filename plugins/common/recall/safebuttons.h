#pragma once

#include <QList>

class COnOffButton_orbix;
class IMemAPI;

namespace NSRecallRows {

// Sets (1) or clears (0) every button of the list, in list order, as one undo step of
// model: the buttons' present values go into one record first. Without a record from
// the model the buttons are still set, without undo; without a model nothing happens.
// A button without address writes nothing and records nothing.
void setSafeButtons(IMemAPI *model, const QList<COnOffButton_orbix *> &buttons, int value);

} // namespace NSRecallRows
