#pragma once

#include <ceffectform_orbix.h>

class CDial_orbix;
class CHotspotLabel_orbix;
class CHRNGraph_orbix;
class CLabelDisplay_orbix;
class COnOffButton_orbix;
class CPixmapMeter_orbix;
class IMemAPI;
class QFrame;
class QTimer;

// The add-on equalizer's form: six bands (frequency and gain dials, Q dials for bands 2-5,
// a switch per band), the low and high filter types that decide whether bands 1 and 6
// have a gain, input and output volume, the type switch with its indicator, two level
// meters, the curve with its zoom and FLAT, and a close bar that folds the curve away.
// Every control carries one parameter of the window's effect unit.
class Heron : public CEffectForm_orbix
{
    Q_OBJECT

public:
    explicit Heron(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~Heron() override;

    // True while folded: the curve hidden.
    virtual bool barStatus() const { return m_barStatus; }

    QFrame *backGround;
    CDial_orbix *volumeDialLC, *volumeDialHC;
    CDial_orbix *volumeDialF1, *volumeDialF2, *volumeDialF3, *volumeDialF4, *volumeDialF5, *volumeDialF6;
    CDial_orbix *volumeDialG1, *volumeDialG2, *volumeDialG3, *volumeDialG4, *volumeDialG5, *volumeDialG6;
    CDial_orbix *volumeDialQ1, *volumeDialQ2, *volumeDialQ3, *volumeDialQ4;
    CDial_orbix *volumeDialL, *volumeDialR;
    COnOffButton_orbix *sw1Toggle, *sw2Toggle, *sw3Toggle, *sw4Toggle, *sw5Toggle, *sw6Toggle;
    COnOffButton_orbix *typeToggle, *driveCleanToggle;
    COnOffButton_orbix *flatToggle, *zoomInButton, *zoomOutButton;
    CLabelDisplay_orbix *F1_Label, *F2Label, *F3_Label, *F4_Label, *F5_Label, *F6_Label;
    CLabelDisplay_orbix *G1Label, *G2Label, *G3Label, *G4Label, *G5Label, *G6Label;
    CLabelDisplay_orbix *Q1Label, *Q2Label, *Q3Label, *Q4Label;
    CLabelDisplay_orbix *volInLabel, *volOutLabel;
    CHRNGraph_orbix *HRNGraphBG;
    CPixmapMeter_orbix *LevelMeterL, *LevelMeterR;
    CHotspotLabel_orbix *closeBarLabel;
    // Runs from a FLAT press until FLAT goes up.
    QTimer *flatTimer = nullptr;

public slots:
    void init() override;
    virtual void updateSize();
    virtual void handleCloseBar();
    virtual void translateControls();
    virtual void setFlatTimer();
    virtual void resetFlatTimer();
    virtual void handleChageLowFilterType(int type);
    virtual void handleChangeHighFilterType(int type);
    // FLAT pressed: the settings it may change as one undo step, the flat curve, then the
    // defaults once a second while FLAT is held.
    virtual void startFlatSeq();
    virtual void setBarStatus(bool status);
    void languageChange() override;
    // The type switch: the indicator toggles, and with it the unit's type, as one undo step.
    virtual void typeButtonPushed();

private:
    void buildWidgets() override;
    void connectWidgets() override;

    int m_collapsedHeight = 0;
    int m_currentHeight = 0;
    int m_fullHeight = 0;
    bool m_controlsMoved = true;
    bool m_barStatus = false;
};
