#pragma once

#include "cmeterbase_orbix.h"
#include "widgets_global.h"

#include <QPixmap>

#include <atomic>
#include <memory>

class CKeyWatchers;

// A gain-reduction meter with the threshold of its dynamics marked on it, grey while the
// dynamics are off. The meter draws its value as a sub-image of its combined picture
// ("nSubImages" of them, the lowest value first) or, with a single picture, as the part of
// the picture from the left that the value reaches; setThresholdLevel gives the value that
// fills it (the parameter's highest without one).
//
// The state ("FEkInputGate/kGateOn") and threshold ("FEkInputGate/kGateThreshold")
// addresses are bound on the channel the meter's own address reached: a strip's
// "FCkMeterInputRaw/..." bound with 2 is channel 50, so FE there is channel 50 too. The
// mark stands where the threshold lies in its range or, with a value table
// (setMeterThresholdTableId), where the number of its text lies between those of the
// range's ends.
class ORBIX_WIDGETS_EXPORT CThresholdMeter_orbix : public CMeterBase_orbix
{
    Q_OBJECT
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)

public:
    explicit CThresholdMeter_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~CThresholdMeter_orbix() override;

    void parameterChanged(const TParameterKey &key, int value) override;

    void setCombinedImage(const QPixmap &pixmap);
    int nSubImages() const { return m_subImages; }
    void setnSubImages(int count);
    void setThresholdLevel(int level);
    int thresholdLevel() const { return m_level; }
    void setMeterThresholdTableId(int table);
    // Take effect when the meter is bound again.
    void setStateNamedAddress(const QString &address);
    void setThresholdNamedAddress(const QString &address);

    // The parameters the two addresses reached, false while unbound.
    bool stateKey(TParameterKey *key) const;
    bool thresholdKey(TParameterKey *key) const;
    bool stateOn() const { return m_state.load() != 0; }
    // The mark's place across the meter, 0 to 1, or -1 without threshold.
    double thresholdFraction() const;

    QSize sizeHint() const override;

protected:
    void takeValue(int value, int burstPeak) override;
    quint64 imageKey() const override;
    void bindingDropped() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void bindExtras();
    double meterFraction() const;
    int markX() const;

    QPixmap m_image;
    QPixmap m_grey;
    int m_subImages = 1;
    int m_level = 0;
    int m_table = -1;
    QString m_stateAddress;
    QString m_thresholdAddress;
    std::unique_ptr<CKeyWatchers> m_watchers;
    TParameterKey m_extrasFor{-1, -1, -1};
    IMemAPI *m_extrasModel = nullptr;
    bool m_bindingExtras = false;
    TParameterKey m_stateKey{-1, -1, -1};
    TParameterKey m_thresholdKey{-1, -1, -1};
    // Read by reports on any thread: the keys as codes, and what they last said.
    std::atomic<quint64> m_stateCode{~quint64(0)};
    std::atomic<quint64> m_thresholdCode{~quint64(0)};
    std::atomic<int> m_state{1};
    std::atomic<int> m_threshold{0};
};
