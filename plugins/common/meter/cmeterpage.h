#pragma once

#include "cguithreadhop_orbix.h"

#include <cgridlayout_orbix.h>

#include <QList>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <vector>

class CPopup_orbix;
class CSimpleNotifier_orbix;
using CSimpleNotifier = CSimpleNotifier_orbix;
class IMemAPI;
class QFrame;

// What the three meter pages share: the console addresses of their meters, the cells
// (a level or gain-reduction meter, a clip meter and the fader level as text), the pair
// indicators, and the re-addressing of every meter when the console's meter point
// changes. The pages draw no meter themselves: the meter widgets show what the console
// model delivers for the address they carry.
namespace NSMeterCommon {

enum MeterKind { kInputMeters = 0, kOutputMeters = 1, kCueMeters = 2 };

// The meter point popup's labels of a kind, each ended by ";".
QString meterPointLabels(int kind);

// Gives every meter of the kind the name of the point and binds it again; a point outside
// the kind's list leaves the names empty, so the meters are bound to nothing and stay
// dark. Nothing without a model.
void selectMeterPointAddresses(IMemAPI *model, const QList<QWidget *> &cells, int point, int kind);
void assignInputMeterAddresses(IMemAPI *model, const QList<QWidget *> &cells, const QString &name);
void assignOutputMeterAddresses(IMemAPI *model, const QList<QWidget *> &cells, const QString &mix,
                                const QString &matrix, const QString &stereo);
void assignMonitorCueMeterAddresses(IMemAPI *model, const QList<QWidget *> &cells, const QString &cue);

// A fader value text as the level label shows it: 4 characters keep their first 2, any
// other text loses its last 3 (3 or fewer: empty, fewer than 3 whole).
QString levelLabelText(const QString &valueText);

// x of meter cell number n (from 1) in its group frame.
int inputCellX(int number);
int outputCellX(int number); // -1: the number makes no cell
int gainReductionCellX(int number);
// x of heart k (from 0) on a pair row or among the output hearts.
int heartX(int k);

// The surface of a meter page in the dot font: a grid layout without margins
// (layoutName) holding the widget widgetName, in which the base frame baseName (703 x
// 576, a raised panel without line) carries picture. The widget goes to *widget.
QFrame *meterPageBase(QWidget *page, const char *layoutName, const char *widgetName, const char *baseName,
                      const char *picture, QWidget **widget);

// A meter point popup of the page header at (x, 31).
CPopup_orbix *meterPointPopup(QWidget *base, const char *name, int x);

// The cells, in the group frame at (x, y).
QFrame *createLevelCell(QWidget *group, int x, int y, bool withClip);
QFrame *createGainReductionCell(QWidget *group, int x, int y, int number);

// The page's surface and the cells every page keeps, and the slots of the console's
// reports. The point and fader reports may come on any thread: they reach the widgets
// through hops, on the GUI thread, one run per burst.
class CMeterPage : public QWidget
{
    Q_OBJECT

public:
    explicit CMeterPage(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~CMeterPage() override;

    virtual IMemAPI *getMemAPI() const { return nullptr; }

    QList<QWidget *> meterCells;
    QList<QWidget *> stateCells;

public slots:
    // The fader level of one channel on the level label the notifier carries.
    void handle_faderValueChange(int value, CSimpleNotifier *notifier);

protected:
    // The meter point of a kind changed: the meters of that kind are re-addressed once,
    // on the GUI thread, for the latest point.
    void meterPointChanged(int kind, int point);
    // Level labels of cells first to first + count - 1: the level font, and a notifier on
    // "%02x" of (cell - elementBase) followed by fader, which fills the label at once.
    void attachLevelLabels(IMemAPI *model, int first, int count, const char *fader, int elementBase);
    // Every report to come goes nowhere (before the notifiers die with the page).
    void stopReports();

private:
    void applyMeterPoints();
    void applyFaderReports();
    void showFaderValue(int value, CSimpleNotifier *notifier);

    std::atomic<int> m_points[3];
    std::atomic<unsigned> m_pointsChanged{0};
    CGuiThreadHop_orbix m_pointHop;

    std::mutex m_faderLock;
    std::vector<CSimpleNotifier *> m_faderReports; // guarded by m_faderLock
    QList<CSimpleNotifier *> m_faderNotifiers; // GUI thread
    CGuiThreadHop_orbix m_faderHop;
};

// The cell factories: each emits its own signal with the cell it made.
class meterLayout1 : public NS_Utilities::CGridLayout_orbix
{
    Q_OBJECT
public:
    using CGridLayout_orbix::CGridLayout_orbix;
signals:
    void inputCreated(QWidget *cell);

protected:
    QWidget *createCell(QWidget *group, QPoint *cursor, int number, int firstIndex) override;
};

class meterLayout2 : public NS_Utilities::CGridLayout_orbix
{
    Q_OBJECT
public:
    using CGridLayout_orbix::CGridLayout_orbix;
signals:
    void outputCreated(QWidget *cell);

protected:
    QWidget *createCell(QWidget *group, QPoint *cursor, int number, int firstIndex) override;
};

class meterLayout3 : public NS_Utilities::CGridLayout_orbix
{
    Q_OBJECT
public:
    using CGridLayout_orbix::CGridLayout_orbix;
signals:
    void ingrCreated(QWidget *cell);

protected:
    QWidget *createCell(QWidget *group, QPoint *cursor, int number, int firstIndex) override;
};

// A pair row of the mono inputs; firstIndex 0 for channels 1-24, 1 for 25-48.
class inStatLayout : public NS_Utilities::CGridLayout_orbix
{
    Q_OBJECT
public:
    using CGridLayout_orbix::CGridLayout_orbix;
signals:
    void instateCreated(QWidget *row);

protected:
    QWidget *createCell(QWidget *group, QPoint *cursor, int number, int firstIndex) override;
};

// The same row on the gain-reduction page, with named widgets.
class ingrStatLayout : public NS_Utilities::CGridLayout_orbix
{
    Q_OBJECT
public:
    using CGridLayout_orbix::CGridLayout_orbix;
signals:
    void ingrstateCreated(QWidget *row);

protected:
    QWidget *createCell(QWidget *group, QPoint *cursor, int number, int firstIndex) override;
};

// A pair heart of the mix (firstIndex 0) or matrix buses.
class outStatLayout : public NS_Utilities::CGridLayout_orbix
{
    Q_OBJECT
public:
    using CGridLayout_orbix::CGridLayout_orbix;
signals:
    void outstateCreated(QWidget *heart);

protected:
    QWidget *createCell(QWidget *group, QPoint *cursor, int number, int firstIndex) override;
};

} // namespace NSMeterCommon
