#pragma once

#include <cguithreadhop_orbix.h>
#include <clayerdata_orbix.h>
#include <stripform.h>

#include <QWidget>

// One strip of the ST IN window: the controls of a stereo input pair (FC the left
// channel, FB the right), 78 x 815, in sections stacked from the top, each section a
// layer the window folds: source, +48V, HA gain, HPF, phase, insert, direct out, gate,
// compressor, EQ, delay, the channel number, the 24 mix sends in six layers, pan, and the
// fader section. The controls bind themselves when the window binds the strip.
class CStin1_4 : public QWidget
{
    Q_OBJECT

public:
    CStin1_4(QWidget *parent = nullptr, const char *name = nullptr);
    ~CStin1_4() override;

    virtual CLayerData_orbix *layerData();

    // "STIN <number>" on the number label.
    void setLayerNumber(int number);
    bool adjustLayerVisibility(int widgetIndex, bool visible, unsigned int expandedMask);

    QGridLayout *CStin1_4Layout;
    QFrame *frmMainOutline;
    QFrame *Source;
    CPopup_orbix *popSourceR;
    CPopup_orbix *popSourceL;
    QFrame *switch_48v;
    C48V_orbix *onof48vL;
    C48V_orbix *onof48vR;
    QFrame *HA_Gain;
    C48VDial_orbix *dialHAGainL;
    C48VDial_orbix *dialHaGainR;
    CLabelDisplay_orbix *labHaGainL;
    CLabelDisplay_orbix *labHaGainR;
    QFrame *High_Pass_Filter;
    COnOffButton_orbix *onoffHpf;
    CTextSlider_orbix *labHpf;
    QFrame *Phase;
    COnOffButton_orbix *onofPhaseR;
    COnOffButton_orbix *onofPhaseL;
    QFrame *Insert;
    COnOffButton_orbix *onofInsertRL;
    QFrame *Direct_Out;
    COnOffButton_orbix *onofDirectRL;
    QFrame *Gate;
    CThresholdMeter_orbix *threshGateR;
    COnOffButton_orbix *onofGate;
    CThresholdMeter_orbix *threshGateL;
    QFrame *Compressor;
    COnOffButton_orbix *onofCompress;
    CThresholdMeter_orbix *metCompressL;
    CThresholdMeter_orbix *metCompressR;
    QFrame *Equalizer;
    COnOffButton_orbix *onofEq;
    CEqCurve_orbix *eqEqualiser;
    QFrame *Delay;
    COnOffButton_orbix *onofDelay;
    CTextSlider_orbix *slidDelayL;
    CTextSlider_orbix *slidDelayR;
    QFrame *Channel_No;
    CHotspotLabel_orbix *hotChan;
    CCompositeAux_orbix *CompositeAux;
    QFrame *Pan;
    CDial_orbix *dialPanL;
    CDial_orbix *dialPanR;
    CLabelDisplay_orbix *labPanR;
    CLabelDisplay_orbix *labPanL;
    QFrame *Fader;
    COnOffButton_orbix *onofIn;
    CFader_orbix *fadFader;
    COnOffButton_orbix *onofCue;
    CStateDisplayMulti_orbix *cStateDisplayMulti1;
    CSelectButton_orbix *onofSelectL;
    CSelectButton_orbix *onofSelectR;
    CNameEditor_orbix *edNameL;
    CNameEditor_orbix *edNameR;
    CMeter_orbix *metL;
    CMeter_orbix *metR;
    CLabelDisplay_orbix *labVol;
    // The console's pan mode of the left channel.
    CSimpleNotifier_orbix *panModeWatcher;

public slots:
    // Once the strip is bound and its source popups carry their confirmations.
    virtual void postInitialize();
    virtual void setupNameEdit();
    // The HA gain background by which dials are enabled now (the argument is not used).
    virtual void changeEnabledStatus4gain(bool);
    // Mode 3 turns the pan knobs into 71 steps.
    virtual void slotInputPanModeChanged(int mode);
    virtual void slotHaGainLeftDisplay(int value);
    virtual void slotHaGainRightDisplay(int value);

protected slots:
    virtual void languageChange();

private:
    void showPanMode();

    NSStripForm::HaGainBackgrounds haGainBackgrounds;
    CLayerData_orbix m_layers;
    CGuiThreadHop_orbix m_panModeHop;
};
