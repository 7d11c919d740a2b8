#pragma once

#include <cguithreadhop_orbix.h>
#include <clayerdata_orbix.h>
#include <stripform.h>

#include <QWidget>

// One strip of the FX RTN window: the controls of an effect return pair (FA the left
// channel, F9 the right), 78 x 815, in sections stacked from the top, each section a
// layer the window folds: source, +48V, HA gain, HPF, phase, EQ, the channel number, the
// 24 mix sends in six layers, pan, and the fader section. The controls bind themselves
// when the window binds the strip.
class CFxRtn1_4 : public QWidget
{
    Q_OBJECT

public:
    CFxRtn1_4(QWidget *parent = nullptr, const char *name = nullptr);
    ~CFxRtn1_4() override;

    virtual CLayerData_orbix *layerData();

    bool adjustLayerVisibility(int widgetIndex, bool visible, unsigned int expandedMask);

    QGridLayout *CFxRtn1_4Layout;
    QFrame *frmMainOutline;
    QFrame *Source;
    CPopup_orbix *popSourceL;
    CPopup_orbix *popSourceR;
    QFrame *switch_48v;
    C48V_orbix *onof48vL;
    C48V_orbix *onof48vR;
    QFrame *HA_Gain;
    C48VDial_orbix *dialHaGainR;
    C48VDial_orbix *dialHaGainL;
    CLabelDisplay_orbix *lblHaGainL;
    CLabelDisplay_orbix *lblHaGainR;
    QFrame *High_Pass_Filter;
    CTextSlider_orbix *lblHpf;
    COnOffButton_orbix *onofHpf;
    QFrame *Phase;
    COnOffButton_orbix *cOnOffButton126;
    COnOffButton_orbix *cOnOffButton127;
    QFrame *Equalizer;
    COnOffButton_orbix *onofEq;
    CEqCurve_orbix *eqEq;
    QFrame *Channel_No;
    CHotspotLabel_orbix *hotChannel;
    QFrame *Pan;
    CDial_orbix *dialPanR;
    CLabelDisplay_orbix *lblPanL;
    CLabelDisplay_orbix *lblPanR;
    CDial_orbix *dialPanL;
    QFrame *Fader;
    COnOffButton_orbix *onofCue;
    CFader_orbix *fadFader;
    CStateDisplayMulti_orbix *cStateDisplayMulti1;
    COnOffButton_orbix *onofIn;
    CSelectButton_orbix *onofSelectL;
    CNameEditor_orbix *edNameR;
    CSelectButton_orbix *onofSelectR;
    CNameEditor_orbix *edNameL;
    CMeter_orbix *metL;
    CMeter_orbix *metR;
    CLabelDisplay_orbix *labVol;
    CCompositeAux_orbix *CompositeAux;
    // The console's pan mode of the left channel.
    CSimpleNotifier_orbix *panModeWatcher;

public slots:
    // "FX RTN<number>" on the number label.
    virtual void setLayerNumber(const int number);
    // Once the strip is bound and its source popups carry their confirmations.
    virtual void postInitialize();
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
