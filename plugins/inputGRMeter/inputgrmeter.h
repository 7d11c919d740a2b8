#pragma once

#include <cmeterpage.h>

class COnOffButton_orbix;
class StateDisplayWidget_orbix;
class QFrame;

// The INPUT GR page: the gain-reduction meters of 56 input channels with their fader
// levels, two rows of pair indicators, and GATE and COMP, a radio pair that chooses the
// gain reduction shown. The choice is the plug-in's, shared by all its windows.
class inputGRMeter : public NSMeterCommon::CMeterPage
{
    Q_OBJECT

public:
    explicit inputGRMeter(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~inputGRMeter() override;

    // False (gate) when the plug-in is loaded.
    static bool s_compGRMode;

    QWidget *input_gr;
    QFrame *ingr_base;
    StateDisplayWidget_orbix *label_CompGr;
    COnOffButton_orbix *onoff_gate;
    COnOffButton_orbix *onoff_comp;

public slots:
    virtual void postInitialize();
    virtual void ingrWidgetCreated(QWidget *cell);
    virtual void ingrstateWidgetCreated(QWidget *row);
    // state as the buttons report it: 0 off, 2 on.
    virtual void habdle_meterModeCompChange(int state);
    virtual void habdle_meterModeGateChange(int state);

protected slots:
    virtual void languageChange();

protected:
    // Shows the current mode on this window: flag, buttons (quietly), label and meters.
    void applyMode();

private:
    void init();
    void readdressMeters();
};
