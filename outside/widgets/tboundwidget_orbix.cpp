#include "tboundwidget_orbix.h"

#include <appserver.h>
#include <imemapi.h>
#include <nsutilities.h>

#include <QDataStream>
#include <QIODevice>
#include <QWidget>

#include <memory>

TBoundWidget_orbix::TBoundWidget_orbix(QWidget *widget) : m_widget(widget) {}

TBoundWidget_orbix::~TBoundWidget_orbix()
{
    unbind();
}

void TBoundWidget_orbix::parameterChanged(const TParameterKey &key, int value)
{
    if (NS_Utilities::mainThreadRunning()) {
        showValue(key, value);
        return;
    }
    // Off the GUI thread only m_widget (as the event's target) and the flag are touched.
    // One update at most is pending: it shows what the model holds when it is delivered,
    // so a burst of reports costs one event and one repaint.
    if (m_updatePending.exchange(true))
        return;
    if (!CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(m_widget, &TBoundWidget_orbix::showPostedReport)))
        m_updatePending.store(false);
}

void TBoundWidget_orbix::showPostedReport(QObject *target)
{
    // A control deleted before delivery arrives as null.
    auto *control = dynamic_cast<TBoundWidget_orbix *>(target);
    if (!control)
        return;
    // Cleared before the model is read: a report after the read posts a new update.
    control->m_updatePending.store(false);
    IMemAPI *model = control->memAPI();
    if (!control->hasAddress() || !model)
        return;
    const TParameterKey key = control->parameterKey();
    control->showValue(key, model->getValue(key.moduleId, key.parameter, key.index, 0, 0));
}

HRESULT TBoundWidget_orbix::writeUserValue(int value)
{
    return write(value, true);
}

HRESULT TBoundWidget_orbix::writeValueAsUser(int value)
{
    return write(value, false);
}

HRESULT TBoundWidget_orbix::write(int value, bool recordUndo)
{
    IMemAPI *model = memAPI();
    if (!hasAddress() || !model)
        return S_FALSE;
    std::unique_ptr<QIODevice> record(recordUndo ? model->createUndoRecord() : nullptr);
    if (record) {
        QDataStream stream(record.get());
        writeUndo(stream);
        record->close();
    }
    m_writing = true;
    const HRESULT result = writeValue(value);
    m_writing = false;
    if (FAILED(result)) {
        showValue(parameterKey(), readValue());
        return result;
    }
    if (result == S_OK && record)
        model->pushUndoRecord(record.release());
    return result;
}
