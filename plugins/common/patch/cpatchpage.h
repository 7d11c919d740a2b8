#pragma once

#include "cguithreadhop_orbix.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>
#include <atomic>

class CGrid_orbix;
class COnOffButton_orbix;
using CGrid = CGrid_orbix;
class CPatchEditor;
class CPatchRowHeader;
class IClientServices;
class IMemAPI;
class QFrame;
class StateDisplayWidget_orbix;

// What the three patch pages (input, output, direct out) share: the patch editor in the
// page's patch site with its row cells, the row highlight, the keyboard cursor, the focus
// hand-over between the grid and the page's window, the effect column masks, the slot
// display and the frame of the patch change question. The page forms derive from it.
//
// The slots fed by the console's watchers may run on any thread: they reach the widgets
// through a hop, which shows the latest state once per burst.
class CPatchPage : public QWidget
{
    Q_OBJECT

public:
    CPatchEditor *patchEditor() const { return m_patchEditor; }
    CGrid_orbix *grid() const;
    StateDisplayWidget_orbix *slotDisplay() const { return m_slotDisplay; }
    const QList<QWidget *> &rowCells() const { return m_rowCells; }
    int currentRow() const { return m_currentRow; }

    // The page's console model and the editor's services, as its window holds them.
    virtual IMemAPI *pageModel() const = 0;
    virtual IClientServices *pageServices() const = 0;

public slots:
    void onRowHeaderCreate(QWidget *cell);
    // The grid's cursor: the row's labels are highlighted.
    void cursorMoved(int column, int row);
    // An arrow key moved the cursor: it stays in sight.
    void kbCursorMoved(int column, int row);
    void confirmPatch(CGrid *grid, int row, int column, int value);
    // Watchers; any thread.
    void updateGrid(int);
    void slotUpdateEffectNums(int count);
    void slotCascadeConnectionChanged(int);
    void onVerticalPairModeChange(int mode);

protected:
    // formClass: the class name the focus hand-over looks for in the active window.
    CPatchPage(QWidget *parent, const char *formClass);
    ~CPatchPage() override;

    // The question's texts for a click on (row, column) that would write value, and
    // whether it replaces a patch the destination has.
    struct PatchQuestion
    {
        QString destination;
        QString oldSource;
        QString newSource;
        bool replaces = false;
    };
    virtual PatchQuestion patchQuestion(CGrid_orbix *grid, int row, int column, int value) = 0;
    // The label colour of a row that is not highlighted.
    virtual QColor rowForeground(int row) const;
    // Which side of the slot display tables the page shows.
    virtual int cascadeSide() const = 0;
    // The mask of each number of active effects; null for a page without effect columns.
    virtual const std::array<const char *, 9> *effectMasks() const { return nullptr; }
    // Masks of the page's own, kept whatever the number of effects.
    virtual QString fixedMasks() const { return QString(); }

    // Builds the patch editor in patchSite (which gets a one-cell layout) with the row
    // header's cells collected in rowCells.
    void buildPatchEditor(QFrame *patchSite, CPatchRowHeader *rowHeader, const char *address, int rows, int columns,
                          const char *cornerImage, const char *columnHeaderImage, const char *rowHeaderImage);
    // The grid's signals to the page's slots, and the page as the grid's event filter and
    // focus proxy.
    void connectGrid();
    void makeSlotDisplay(const char *image, const QPoint &position);

    // Parts of the page forms: a fixed frame over a picture, a command button of the
    // setup group at (x, 8), the frame the patch editor is built in.
    static QFrame *pictureGroup(QWidget *parent, const char *name, const QSize &size, const char *picture);
    static COnOffButton_orbix *setupButton(QWidget *parent, const char *name, int x, const char *picture);
    static QFrame *newPatchSite(QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showEffectMasks();
    void showCascadeState();
    void relabelRows(int pairMode);
    void repaintGrid();
    // Hands the focus to target unless it has it or a name editor is in an edit.
    static void handFocusTo(QWidget *target);

    const char *const m_formClass;
    QList<QWidget *> m_rowCells;
    CPatchEditor *m_patchEditor = nullptr;
    int m_currentRow = -1;
    StateDisplayWidget_orbix *m_slotDisplay = nullptr;

    std::atomic<int> m_effectCount{-1};
    CGuiThreadHop_orbix m_gridHop;
    CGuiThreadHop_orbix m_effectHop;
    CGuiThreadHop_orbix m_cascadeHop;
    TValueHop_orbix<int> m_pairModeHop;
};
