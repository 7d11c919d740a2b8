#pragma once

#include "widgets_global.h"

#include <tmemproxy.h>

#include <atomic>

class QObject;
class QWidget;

// The console side of every control: a TMemProxy_orbix that shows its parameter on the
// GUI thread and writes the user's edits in a fixed order.
//
// Reports of the model arrive on the thread of the change. On the GUI thread they are
// shown at once; from any other thread the control posts itself one marshalled event
// (none while one is pending) and shows, on the GUI thread, what its parameter holds by
// then: the display always ends on the model's latest value, whatever order reports and
// edits crossed in, and a burst of reports costs one update.
//
// A control without an address never reads or writes the model, even when its window
// points its binding's fields at a parameter: it only shows what it is given.
class ORBIX_WIDGETS_EXPORT TBoundWidget_orbix : public TMemProxy_orbix
{
public:
    ~TBoundWidget_orbix() override;

    void parameterChanged(const TParameterKey &key, int value) override;

    bool hasAddress() const { return !namedAddress().isEmpty(); }
    // An address and a model to show it from.
    bool isBound() const { return hasAddress() && memAPI(); }

protected:
    // widget is the control itself, the QWidget this proxy is part of.
    explicit TBoundWidget_orbix(QWidget *widget);

    // GUI thread: the parameter holds value now.
    virtual void showValue(const TParameterKey &key, int value) = 0;

    // A change the user made and any confirmation agreed to: the undo record of the
    // present value, then the write. The record becomes an undo step only when the
    // write changed something. Without address or model nothing is written (S_FALSE).
    // A refused write shows the model's value again. The control emits its signals after
    // this returns.
    HRESULT writeUserValue(int value);
    // The same write without an undo record: the caller records undo itself, for
    // several controls at once.
    HRESULT writeValueAsUser(int value);
    // True while writeUserValue or writeValueAsUser runs: the report of the control's
    // own write arrives then, and the control keeps its signals for afterwards.
    bool writingUserValue() const { return m_writing; }

private:
    HRESULT write(int value, bool recordUndo);
    static void showPostedReport(QObject *target);

    QWidget *const m_widget;
    bool m_writing = false;
    std::atomic<bool> m_updatePending{false};
};
