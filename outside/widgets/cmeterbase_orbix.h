#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QWidget>

#include <atomic>

// What the meters share: the value of their parameter and how it reaches the screen.
//
// Meters get a report for every frame the console sends, from the pusher thread. A
// report only stores the value; the meter joins one list of pending meters, and one
// posted event per GUI pass brings every pending meter up to date. A meter repaints only
// when what it shows changes (its "image": the lit pixels, the sub-image, the peak mark),
// so a burst of reports costs at most one paint per meter, and an unchanged level none.
// On the GUI thread a report is shown at once.
//
// A new address drops the binding at once: no report of the old parameter reaches the
// meter, and it shows its lowest value until it is bound again.
class ORBIX_WIDGETS_EXPORT CMeterBase_orbix : public QWidget, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)

public:
    ~CMeterBase_orbix() override;

    void setNamedAddress(const QString &address) override;
    void parameterChanged(const TParameterKey &key, int value) override;
    // Drops the binding and shows the lowest value until the meter is bound again.
    void resetMeter();

    // The value shown, and the range it is shown in: the parameter's own range once
    // bound, else 0 to 4095.
    int value() const { return m_shown; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

    // Meters waiting for the posted update; for tests.
    static int pendingCount();

protected:
    CMeterBase_orbix(QWidget *parent, const char *name);

    // GUI thread: a value arrived (also the largest of a burst, for peaks).
    virtual void takeValue(int value, int burstPeak);
    // What the meter shows now, as one number: equal numbers paint the same.
    virtual quint64 imageKey() const = 0;
    // Compares the image with the one on screen and repaints when it differs.
    void refreshImage();
    // Any thread: something the image depends on changed; at once on the GUI thread,
    // else with the next pass of pending meters.
    void requestRefresh();
    // The value's place in the range, 0 to 1.
    double fraction(int value) const;
    // Called when the binding goes (re-addressed, reset); the default does nothing.
    virtual void bindingDropped();

    void showValue(const TParameterKey &key, int value) override;

private:
    friend struct CMeterQueue;
    void learnRange(const TParameterKey &key);
    // GUI thread: the stored value and burst peak, taken from the atomics.
    void takeStored();

    std::atomic<int> m_stored{0};
    std::atomic<int> m_burstPeak;
    std::atomic<bool> m_queued{false};
    int m_shown = 0;
    int m_minimum = 0;
    int m_maximum = 4095;
    TParameterKey m_rangeKey{-1, -1, -1};
    quint64 m_paintedKey = ~quint64(0);
};
