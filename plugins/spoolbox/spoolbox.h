#pragma once

#include <ceffectform_orbix.h>

class CDial_orbix;
class CLabelDisplay_orbix;
class CMovieWidget_orbix;
class COnOffButton_orbix;
class CPixmapMeter_orbix;
class CPixmapSwitcher_orbix;
class CPullDownMenu_orbix;
class IMemAPI;
class QFrame;

// The add-on tape deck's form: two machines side by side, each with its tape type and
// three dials, the speed, old/new (which of the two tape films turns) and make-up
// switches, the VU type switch (the record mode), the VU adjust dial behind its button,
// two VU meters and two level meters. Every picture comes in one variant per tape type
// (0 "Swiss 70", 1 "Swiss 78", 2 "Swiss 85", 3 "America 70"); the form keeps them in step
// with the machines' types and the record mode.
class Spoolbox : public CEffectForm_orbix
{
    Q_OBJECT

public:
    static constexpr int kTapeTypes = 4;

    explicit Spoolbox(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~Spoolbox() override;

    virtual bool isSpeedOn() const;
    void unitLocked(IMemAPI &model) override;

    int leftTapeType() const { return m_leftTapeType; }
    int rightTapeType() const { return m_rightTapeType; }
    int recordMode() const { return m_recordMode; }
    bool vuAdjustMode() const { return m_vuAdjustMode; }

    QFrame *container;
    CPixmapSwitcher_orbix *leftPixmapSwitcher, *rightPixmapSwitcher;
    CPullDownMenu_orbix *leftPullDownMenu, *rightPullDownMenu;
    CDial_orbix *farLeftDial, *leftTopDial, *bottomLeftDial;
    CDial_orbix *farRightDial, *rightTopDial, *lowDial;
    CDial_orbix *vuAdjustDial;
    COnOffButton_orbix *speedToggleControl, *oldNewToggleControl, *MakeUpToggle, *recordToggleControl;
    COnOffButton_orbix *vuAdjustToggle;
    CPixmapMeter_orbix *VuMeter1, *VuMeter2, *LevelMeter1, *LevelMeter2;
    CMovieWidget_orbix *tapeMovie;
    CLabelDisplay_orbix *lHighDisplay, *lHighDisplay_2, *lHighDisplay_2_2, *lHighDisplay_2_2_2;
    CLabelDisplay_orbix *lHighDisplay_2_2_2_2, *lHighDisplay_2_2_2_2_2, *lHighDisplay_2_2_2_2_2_2;

public slots:
    // Both machines show tape type t.
    virtual int setCurrentImage(int t);
    virtual void setLeftImage(int t);
    virtual void setRightImage(int t);
    virtual void handleRecord(bool enabled);
    virtual void doVUChange();
    virtual void updateVUControls();
    virtual void setLeftFontColor(int id);
    virtual void setRightFontColor(int id);
    virtual int meterModeChange(int mode);
    virtual void setPlaybackSpeed(bool status);
    void postInitialize(IMemAPI *m) override;
    void languageChange() override;
    void init() override;

signals:
    void updateLeftView(int type);
    void updateRightView(int type);
    void recordUpdate(bool enabled);

private:
    void buildWidgets() override;
    void connectWidgets() override;
    void setFontColour(const QList<CLabelDisplay_orbix *> &labels, int id);

    int m_rightTapeType = 1;
    int m_leftTapeType = 1;
    bool m_vuAdjustMode = false;
    int m_recordMode = 0;
};
