#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class CPopup_orbix;
class CValueRangeProxy_orbix;
class IMemAPI;
class CSearchablePopupPrivate;

// Couples a popup with a table of parameter cells: the popup lists the cells as items 1
// to N (0 is none), and the chosen item is the one cell that holds a mark. A change of a
// cell re-selects the popup from the cells; a pick clears the mark everywhere and writes
// it into the picked cell. The mark is shifted by an offset (a unit, a channel) so that
// one table serves them all. The popup may instead be handed to a plain binding of one
// address (setDirectAddress).
//
// Lives below the window that owns the popup; the GUI thread only, except that cell
// reports may come from any thread.
class CSearchablePopup : public QObject
{
    Q_OBJECT

public:
    // One block of cells: rows are element indices, cell c of a row is parameter
    // firstParam + c. label is the cell's address after the row's two hex digits; "%1"
    // in it stands for the cell number from 1.
    struct searchEntry
    {
        int module = 0;
        int firstParam = 0;
        int cellsPerRow = 0;
        int rows = 0;
        QString label;
        int value = 0;
        unsigned short limit = 0; // 0: none; an offset at or above it marks with altValue
        unsigned short altValue = 0;

        int cells() const { return cellsPerRow * rows; }
        int mark(int offset) const { return (limit != 0 && offset >= limit ? int(altValue) : value) + offset; }
    };

    // One marked cell; item counts from 0.
    struct searchMatch
    {
        int module = 0;
        int parameter = 0;
        int index = 0;
        int item = 0;
    };

    explicit CSearchablePopup(QObject *parent);
    ~CSearchablePopup() override;

    void setPopup(CPopup_orbix *popup, bool rawSelection);
    // A null model is ignored.
    void setMemAPI(IMemAPI *memAPI);
    void setOffsetProxy(CValueRangeProxy_orbix *proxy);
    CValueRangeProxy_orbix *offsetProxy() const;
    void setFixedOffset(unsigned char offset);
    int valueOffset() const;

    // Appends cells; watched from the next rebuildNotifiers (setMemAPI makes one).
    void addEntry(int module, int firstParam, int cellsPerRow, int rows, const QString &label, int value,
                  unsigned short limit, unsigned short altValue);
    void rebuildNotifiers();

    // Silencing the cell reports during bulk writes. disableCellNotifiers ends what
    // enableCellNotifiers began; the notifiers report while enables outnumber disables.
    void blockCellNotifiers(bool block);
    void enableCellNotifiers();
    void disableCellNotifiers();

    void setDirectAddress(bool direct, const QString &address);

    // The search: the number of matches minus one (-1: none).
    int findMatches(int offset, QList<searchMatch> *matches, bool firstOnly) const;
    void selectMatchingItem(int offset);
    void clearMatches(int offset);
    // Marks the cell of item (0: none). False without model, or for an item past the
    // table, which changes nothing.
    bool assignToItem(int item, int offset);

    CPopup_orbix *popup() const;
    IMemAPI *memAPI() const;
    bool isSelecting() const;
    // While set, picks in the popup are not written.
    void setSelecting(bool selecting);

public slots:
    // A cell changed (any thread): the popup is re-selected on the GUI thread.
    void changeUpdate(int);
    // The user's pick.
    void setValue(int item);

private:
    void connectPopup();
    void disconnectPopup();

    std::unique_ptr<CSearchablePopupPrivate> d;
};
