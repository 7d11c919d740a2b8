#pragma once

#include <cguithreadhop_orbix.h>

#include <QList>
#include <QPixmap>
#include <QWidget>

class IClientServices;
class QIODevice;
class QTimer;

#include <array>
#include <memory>

class CDial_orbix;
class CEqCurve_orbix;
class CFader_orbix;
class CGEQCurve_orbix;
class CLabelDisplay_orbix;
class CNameEditor_orbix;
class COnOffButton_orbix;
class CPopup_orbix;
class CSearchablePopup;
class CSimpleNotifier_orbix;
class CValueRangeProxy_orbix;
class IMemAPI;
class QFrame;
class QLabel;
class QStackedWidget;
class StateDisplayWidget_orbix;
class TNameObserver_orbix;
namespace NSLibraryCommon {
class libHelper;
}

// The GEQ window's form: one of the console's 20 graphic EQ units, in GEQ mode (31 band
// gains with their curve) or PEQ mode (8 parametric bands with theirs), under the unit
// buttons, the GEQ/PEQ selectors, the insert patch, the on, link and library buttons.
// A fixed page of 701 x 389 pixels; every address starts with FE, the window's unit.
class GEQ : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kUnits = 20;
    static constexpr int kBands = 31;
    static constexpr int kPeqBands = 8;

    explicit GEQ(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~GEQ() override;

    // The console model of the window and whether it keeps its unit; neither in the form.
    virtual IMemAPI *getMemAPI() const;
    virtual bool isLocked() const;
    // The editor's services, as the plug-in object that made the window keeps them; none
    // in the form.
    virtual IClientServices *addOnServices() const;

public slots:
    virtual void connectSelectionProxy();
    virtual void setInsertNameSelection(int);
    virtual void postInitialize(int);
    virtual void numActiveFxChanged(int);
    virtual void peqSelectedChanged(int value);
    virtual void eq1TypeChanged(int);
    virtual void eq4TypeChanged(int);
    virtual void eq5TypeChanged(int);
    virtual void eq8TypeChanged(int);
    virtual void setInsertSelectionByUI(int);
    virtual void setInsertSelection(int);
    virtual void doSetInsertSelection();
    virtual void doEQFlatDialog();
    virtual void doPEQFlatDialog();
    virtual void selectUnit(int unit);
    virtual void performUnitChange();
    virtual void libraryClicked();
    virtual void updateUnitChange(int);
    virtual void doUpdateGainFaders();
    virtual void updateGainFaders(int);
    virtual void undoGEQFlat();
    virtual void undoGEQLimit();
    virtual void handle_pair_mode_change(int);

public:
    virtual void rebuildLibraryHelper();

public slots:
    virtual void languageChange();

public:
    virtual void applyBandType(int bandType, int band, QWidget *qDial, QWidget *qLabel, CDial_orbix *gainDial);

    // Whether the window's unit is usable: below 20 minus the active effects.
    bool isUnitAvailable() const;
    // The window's unit, or -1 before the model is attached.
    int currentUnit() const;

    // A question with Yes and No, No the default and the escape button; a change of the
    // window's unit (closer: unitChanged() or closePatchConfirmDialog()) closes it as No.
    // True for Yes.
    bool askYesNo(QWidget *parent, const QString &caption, const QString &text,
                  void (GEQ::*closer)() = &GEQ::unitChanged);

signals:
    // On the GUI thread, whatever thread the console reported on.
    void unitChanged();
    void closePatchConfirmDialog();

private slots:
    // The watcher of the console's GEQ selection; any thread.
    void reportUnitSelection();

protected:
    void init();
    // Moves the "not available" note into the visible curve and shows it as the unit
    // allows.
    void placeNotAvailableLabel(bool peqMode);

    // What watcher reports do on the GUI thread.
    void countUnitChange();
    void showAvailability();
    void showEqMode();
    void countGainUpdate();
    void showInsertSelection(int value);
    void rebuildInsertList(int pairMode);
    void showBandType(int bandIndex, int type);

    // The popup's text colour for an insert value.
    void showInsertColour(int value);
    // A limit button was clicked: the record taken when it went down becomes an undo step
    // only when the limit type changed.
    void finishLimitChange();
    // An open record of the present gains (with the limit type first when asked); null
    // without model or record.
    std::unique_ptr<QIODevice> gainRecord(bool withLimitType) const;

public:
    // Widgets, as their names in the layout.
    QFrame *main_frame = nullptr;
    std::array<COnOffButton_orbix *, kUnits> module{};
    COnOffButton_orbix *geq = nullptr;
    COnOffButton_orbix *peq = nullptr;
    CPopup_orbix *insert = nullptr;
    CNameEditor_orbix *insertName = nullptr;
    COnOffButton_orbix *geq_on_off_switch = nullptr;
    COnOffButton_orbix *link_button = nullptr;
    COnOffButton_orbix *library = nullptr;
    QStackedWidget *pages = nullptr;

    QWidget *page_geq = nullptr;
    StateDisplayWidget_orbix *top_right_scale = nullptr;
    StateDisplayWidget_orbix *top_left_scale = nullptr;
    QFrame *geqFrame = nullptr;
    COnOffButton_orbix *b_6 = nullptr;
    COnOffButton_orbix *b_24 = nullptr;
    COnOffButton_orbix *eqflat = nullptr;
    COnOffButton_orbix *b_12 = nullptr;
    COnOffButton_orbix *b_15 = nullptr;
    StateDisplayWidget_orbix *fader_scale_bgnd = nullptr;
    CGEQCurve_orbix *the_curve = nullptr;
    QList<CFader_orbix *> gainFaders;
    QList<CLabelDisplay_orbix *> gainLabels;

    QWidget *page_peq = nullptr;
    StateDisplayWidget_orbix *top_left_scale_peq = nullptr;
    StateDisplayWidget_orbix *top_right_scale_peq = nullptr;
    QFrame *peqFrame = nullptr;
    COnOffButton_orbix *eqType2 = nullptr;
    COnOffButton_orbix *peqflat = nullptr;
    COnOffButton_orbix *eqType1 = nullptr;
    QLabel *labelNotAvailable = nullptr;
    CEqCurve_orbix *the_eqCurve = nullptr;
    std::array<CLabelDisplay_orbix *, kPeqBands> labelQ{};
    std::array<CDial_orbix *, kPeqBands> dialQ{};
    std::array<CLabelDisplay_orbix *, kPeqBands> labelF{};
    std::array<CDial_orbix *, kPeqBands> dialF{};
    std::array<CLabelDisplay_orbix *, kPeqBands> labelG{};
    std::array<CDial_orbix *, kPeqBands> dialG{};
    COnOffButton_orbix *eqHPF = nullptr;
    COnOffButton_orbix *eqShelfLow = nullptr;
    COnOffButton_orbix *eqLPF = nullptr;
    COnOffButton_orbix *eqShelfHigh = nullptr;
    COnOffButton_orbix *eqHPF_2 = nullptr;
    COnOffButton_orbix *eqShelfLow_2 = nullptr;
    COnOffButton_orbix *eqLPF_2 = nullptr;
    COnOffButton_orbix *eqShelfHigh_2 = nullptr;

    // State the GEQ window's parts share.
    CValueRangeProxy_orbix *unitSelector = nullptr;
    int unitChangeCount = 1;
    // Owned by the window: a pending unit change dies with it, so no timer of Qt's
    // outlives the window holding code of this plug-in.
    QTimer *unitChangeTimer = nullptr;
    int gainUpdateCount = 0;
    QTimer *gainUpdateTimer = nullptr;
    CSimpleNotifier_orbix *limitTypeNotifier = nullptr;
    CSimpleNotifier_orbix *flatNotifier = nullptr;
    std::array<QPixmap, 2> leftScalePixmaps;
    std::array<QPixmap, 2> rightScalePixmaps;
    int selectedInsert = -1;
    int insertTimerCount = 0;
    QTimer *insertTimer = nullptr;
    CSimpleNotifier_orbix *inPatchNotifier = nullptr;
    CSimpleNotifier_orbix *outPatchNotifier = nullptr;
    TNameObserver_orbix *insertNameObserver = nullptr;
    CSearchablePopup *searchablePopup = nullptr;
    NSLibraryCommon::libHelper *libraryHelper = nullptr;

private:
    // Watcher reports reach the widgets on the GUI thread, one run per burst.
    static constexpr int kTypedBandCount = 4;
    CGuiThreadHop_orbix m_unitChangeHop{this, &GEQ::countUnitChange};
    CGuiThreadHop_orbix m_unitSelectionHop{this, &GEQ::unitChanged};
    CGuiThreadHop_orbix m_availabilityHop{this, &GEQ::showAvailability};
    CGuiThreadHop_orbix m_eqModeHop{this, &GEQ::showEqMode};
    CGuiThreadHop_orbix m_gainUpdateHop{this, &GEQ::countGainUpdate};
    TValueHop_orbix<int> m_insertHop{this, &GEQ::showInsertSelection};
    TValueHop_orbix<int> m_pairModeHop{this, &GEQ::rebuildInsertList};
    std::array<TValueHop_orbix<int>, kTypedBandCount> m_bandTypeHops;
    // Taken when a limit button goes down, with the limit type of that moment.
    std::unique_ptr<QIODevice> m_limitRecord;
    int m_limitAtPress = 0;
    bool m_libraryConnected = false;
};
