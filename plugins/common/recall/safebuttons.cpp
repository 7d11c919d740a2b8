/*
 * Gives a list of buttons one value in two passes, the first saving what they hold for undo, the
 * second setting them.
 */
#include "safebuttons.h"

#include <conoffbutton_orbix.h>
#include <imemapi.h>

#include <QDataStream>
#include <QIODevice>

namespace NSRecallRows {

void setSafeButtons(IMemAPI *model, const QList<COnOffButton_orbix *> &buttons, int value)
{
    if (!model)
        return;
    if (QIODevice *record = model->createUndoRecord()) {
        if (record->isOpen() || record->open(QIODevice::WriteOnly)) {
            QDataStream stream(record);
            for (const COnOffButton_orbix *button : buttons) {
                if (button && button->hasAddress())
                    button->writeUndo(stream);
            }
        }
        record->close();
        model->pushUndoRecord(record);
    }
    // Must follow the recording pass: once a button is set, its former value can no longer be
    // written to the record.
    for (COnOffButton_orbix *button : buttons) {
        if (button)
            button->setValue(value);
    }
}

} // namespace NSRecallRows
