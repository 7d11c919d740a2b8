#pragma once

#include "cmeterbase_orbix.h"
#include "widgets_global.h"

#include <QPixmap>
#include <QTimer>

#include <memory>

class CPeakHoldWatcher;

// A bar meter: its background picture with the lit meter picture over the part the value
// reaches. The selector says what the meter draws: 2 a clip lamp (the whole lit picture
// while the value is above the lowest), 101 a gain reduction (lit from the top down),
// anything else a level (lit from the bottom up) with its peak mark. On an address that
// names only a block ("FCkMeterInputRaw"), the selector picks the block's parameter by
// number instead (a strip's 3: post-fader) and the meter draws a level.
//
// The peak mark stays where the highest value of the last second put it, then falls to
// the level. It does not fall while the console's peak hold
// ("00kSetupMeterSetup/kMeterSetupPeakHold") is on; one watcher per console model serves
// every meter.
class ORBIX_WIDGETS_EXPORT CMeter_orbix : public CMeterBase_orbix
{
    Q_OBJECT

public:
    static constexpr int kSelectorClip = 2;
    static constexpr int kSelectorGainReduction = 101;
    // How long a peak stays before it falls, unless held.
    static constexpr int kPeakFallMs = 1000;

    explicit CMeter_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~CMeter_orbix() override;

    // The address as given; the binding's address has the selector's parameter added
    // when the given one names only a block.
    void setNamedAddress(const QString &address) override;
    QString givenAddress() const { return m_givenAddress; }

    void setMeterImage(const QPixmap &pixmap);
    void setMeterBgndImage(const QPixmap &pixmap);
    void setMeterSelector(int selector);
    int meterSelector() const { return m_selector; }

    // The peak mark's value; the lowest value while there is none.
    int peak() const { return m_peak; }
    bool peakHeld() const;
    // Live peak hold watchers, one per console model meters are bound to.
    static int peakHoldWatcherCount();

    QSize sizeHint() const override;

protected:
    void takeValue(int value, int burstPeak) override;
    quint64 imageKey() const override;
    void bindingDropped() override;
    void paintEvent(QPaintEvent *event) override;

private:
    enum class Drawing { Level, Clip, GainReduction };
    Drawing drawing() const;
    int litPixels(int value) const;
    void applyAddress();
    void peakTimeout();
    void holdChanged(bool on);

    QString m_givenAddress;
    QPixmap m_meter;
    QPixmap m_background;
    int m_selector = -1;
    int m_peak = 0;
    QTimer m_peakTimer;
    std::shared_ptr<CPeakHoldWatcher> m_hold;
};
