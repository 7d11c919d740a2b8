#pragma once

#include <ceffectform_orbix.h>

class CDial_orbix;
class CLabelDisplay_orbix;
class COnOffButton_orbix;
class CPixmapMeter_orbix;
class CRadioButton_orbix;
class IMemAPI;
class QButtonGroup;
class QFrame;
class QLabel;

// The add-on compressor's form: input, output, ratio, attack and release dials, the auto
// and side switches, and a pair of meters whose meaning a four-way selector chooses: gain
// reduction, VU on either of the unit's two VU pairs, or off.
class VantorSingle : public CEffectForm_orbix
{
    Q_OBJECT

public:
    // What the meter pair shows.
    enum TMeterMode { kGainReduction, kVU10, kVU20, kMetersOff };

    explicit VantorSingle(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~VantorSingle() override;

    TMeterMode meterMode() const { return m_meterMode; }

    QLabel *background;
    CDial_orbix *vntr_inputDial, *vntr_ratioDial, *vntr_attackDial, *vntr_releaseDial, *vntr_outputDial;
    CLabelDisplay_orbix *vntr_inputLabel, *vntr_attackLabel, *vntr_releaseLabel, *vntr_outputLabel;
    COnOffButton_orbix *vntr_autoToggle, *vntr_sideToggle;
    CPixmapMeter_orbix *vntr_GRMeter_L, *vntr_GRMeter_R, *vntr_VUMeter_L, *vntr_VUMeter_R;
    CPixmapMeter_orbix *vntr_OffMeter_L, *vntr_OffMeter_R;
    QFrame *buttonGroupFrame;
    QButtonGroup *buttonGroup;
    CRadioButton_orbix *vntr_GRRadio, *vntr_Push_10Radio, *vntr_Push_20Radio, *vntr_OffRadio;

public slots:
    virtual void VU10MeterChanged();
    virtual void VU20MeterChanged();
    virtual void VUGRMeterChanged();
    virtual void VUMeterOff();
    // Any selector button's notification: the meters take the mode of the button checked
    // now, whichever button told first.
    virtual void meterSelectionChanged();
    void languageChange() override;

private:
    void buildWidgets() override;
    void connectWidgets() override;
    void init() override;
    // The VU pair on the unit's meters upper and lower.
    void showVU(const char *upper, const char *lower);

    TMeterMode m_meterMode = kGainReduction;
};
