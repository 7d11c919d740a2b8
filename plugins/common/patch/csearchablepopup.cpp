/*
 * Keeps a popup and a table of parameter cells in step in both directions. A pick enters at
 * setValue, which moves the mark to the picked cell and then selects whatever the cells hold. A
 * changed cell enters at changeUpdate, which only requests a hop; selectMatchingItem does the rest
 * later. The selecting flag keeps the second path from feeding back into the first. Blocks come
 * from addEntry, and rebuildNotifiers needs both them and a model before there is anything to
 * watch.
 */
#include "csearchablepopup.h"

#include "cguithreadhop_orbix.h"

#include <cpopup_orbix.h>
#include <csimplenotifier.h>
#include <cvaluerangeproxy.h>
#include <imemapi.h>

#include <QPointer>

#include <atomic>
#include <vector>

class CSearchablePopupPrivate
{
public:
    // The offset is read when the hop runs, not when it is requested, so a late run searches for
    // the mark of the offset then in force.
    explicit CSearchablePopupPrivate(CSearchablePopup *owner)
        : reselect([owner] { owner->selectMatchingItem(owner->valueOffset()); })
    { }

    void clearNotifiers() { notifiers.clear(); }
    // A notifier calls its receiver's slot directly, past any signal blocking: the
    // silencing is kept here and read by the slot, on whichever thread reports.
    void setNotifiersBlocked(bool block) { silenced.store(block); }

    QPointer<CPopup_orbix> popup;
    IMemAPI *memAPI = nullptr;
    bool rawSelection = false;
    std::vector<CSearchablePopup::searchEntry> entries;
    QPointer<CValueRangeProxy_orbix> offsetProxy;
    unsigned char fixedOffset = 0;
    // Deleting a notifier ends its reports before it goes.
    std::vector<std::unique_ptr<CSimpleNotifier_orbix>> notifiers;
    int notifierUsers = 0;
    // Starts false while notifierUsers starts at 0, so reports pass until the first block or
    // disable.
    std::atomic<bool> silenced{false};
    bool direct = false;
    bool selecting = false;
    // Cell reports arrive on the thread of the change; the popup is touched on the GUI
    // thread only, once per burst.
    CGuiThreadHop_orbix reselect;
};

namespace {

// The cell's address: the row in two hex digits, then the label with its cell number.
QString cellAddress(const CSearchablePopup::searchEntry &entry, int row, int cell)
{
    // Row 10, label "X%1" and cell 0 give "0AX1". Only the hex digits are made upper case; the
    // label keeps its own. The test for "%1" is there because arg() warns about a string without a
    // place marker.
    QString label = entry.label;
    if (label.contains(QLatin1String("%1")))
        label = label.arg(cell + 1);
    return QStringLiteral("%1").arg(row, 2, 16, QLatin1Char('0')).toUpper() + label;
}

} // namespace

CSearchablePopup::CSearchablePopup(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<CSearchablePopupPrivate>(this))
{ }

CSearchablePopup::~CSearchablePopup()
{
    // The notifiers report into this object: they go while it is whole.
    d->clearNotifiers();
}

void CSearchablePopup::setPopup(CPopup_orbix *popup, bool rawSelection)
{
    // The same popup again changes nothing, rawSelection included.
    if (popup == d->popup)
        return;
    // Must come before the pointer is replaced, since it disconnects whatever d->popup names at
    // that moment.
    disconnectPopup();
    d->popup = popup;
    d->rawSelection = rawSelection;
    if (!d->direct)
        connectPopup();
}

void CSearchablePopup::connectPopup()
{
    if (!d->popup)
        return;
    // The signal listened to here and the setter used in selectMatchingItem follow the same flag,
    // so that picks and selections count items alike.
    if (d->rawSelection)
        connect(d->popup, qOverload<int>(&CPopup_orbix::rawSelectionChanged), this, &CSearchablePopup::setValue);
    else
        connect(d->popup, &CPopup_orbix::selectionChanged, this, &CSearchablePopup::setValue);
}

void CSearchablePopup::disconnectPopup()
{
    if (d->popup)
        disconnect(d->popup, nullptr, this, nullptr);
}

void CSearchablePopup::setMemAPI(IMemAPI *memAPI)
{
    if (!memAPI)
        return;
    d->memAPI = memAPI;
    rebuildNotifiers();
}

void CSearchablePopup::setOffsetProxy(CValueRangeProxy_orbix *proxy)
{
    // Only stored: neither this nor setFixedOffset re-selects the popup. A caller that changes the
    // offset has to call selectMatchingItem itself.
    d->offsetProxy = proxy;
}

CValueRangeProxy_orbix *CSearchablePopup::offsetProxy() const
{
    return d->offsetProxy;
}

void CSearchablePopup::setFixedOffset(unsigned char offset)
{
    d->fixedOffset = offset;
}

int CSearchablePopup::valueOffset() const
{
    // The proxy wins while it lives; once it is deleted the QPointer is null and the fixed offset
    // counts again.
    return d->offsetProxy ? d->offsetProxy->value() : int(d->fixedOffset);
}

// Items are numbered through the blocks in the order they are added: after a block of 2 rows with
// 8 cells (items 1 to 16) the next one starts at item 17.
void CSearchablePopup::addEntry(int module, int firstParam, int cellsPerRow, int rows, const QString &label, int value,
                                unsigned short limit, unsigned short altValue)
{
    // A block without cells would only shift nothing; negative counts hold none.
    d->entries.push_back({module, firstParam, qMax(cellsPerRow, 0), qMax(rows, 0), label, value, limit, altValue});
}

void CSearchablePopup::rebuildNotifiers()
{
    if (!d->memAPI)
        return;
    d->clearNotifiers();
    for (const searchEntry &entry : d->entries) {
        for (int row = 0; row < entry.rows; ++row) {
            for (int cell = 0; cell < entry.cellsPerRow; ++cell) {
                // The notifier finds its cell by address, the search by module and parameter
                // number. Label and firstParam must describe the same cell, or its changes go
                // unnoticed.
                CSimpleNotifier_orbix *notifier = CSimpleNotifier_orbix::Create(
                    *d->memAPI, this, cellAddress(entry, row, cell), row, SLOT(changeUpdate(int)), nullptr, nullptr);
                if (notifier)
                    d->notifiers.emplace_back(notifier);
            }
        }
    }
}

void CSearchablePopup::blockCellNotifiers(bool block)
{
    d->setNotifiersBlocked(block);
}

void CSearchablePopup::enableCellNotifiers()
{
    if (d->notifierUsers == 0)
        d->setNotifiersBlocked(false);
    ++d->notifierUsers;
}

void CSearchablePopup::disableCellNotifiers()
{
    // Without an enable before it silences as well, and the count stays at 0.
    if (d->notifierUsers > 0)
        --d->notifierUsers;
    // Only the last user silences: after two enables, the first disable leaves the reports
    // running.
    if (d->notifierUsers == 0)
        d->setNotifiersBlocked(true);
}

void CSearchablePopup::setDirectAddress(bool direct, const QString &address)
{
    if (direct == d->direct || !d->popup)
        return;
    // The old binding is undone while the popup still carries the old address.
    if (IMemAPI *bound = d->popup->memAPI(); bound && d->popup->hasAddress())
        bound->unbindProxy(d->popup);
    if (direct) {
        d->popup->setNamedAddress(address);
        disconnectPopup();
    } else {
        d->popup->setNamedAddress(QString());
        connectPopup();
    }
    // Nothing is re-selected on the way back to the table; until a cell reports or
    // selectMatchingItem is called, the popup keeps what it showed.
    d->direct = direct;
}

int CSearchablePopup::findMatches(int offset, QList<searchMatch> *matches, bool firstOnly) const
{
    if (!d->memAPI)
        return -1;
    int found = 0;
    int item = 0;
    for (const searchEntry &entry : d->entries) {
        // With value 1, limit 64 and altValue 100, offset 10 searches for 11 and offset 70 for
        // 170.
        const int mark = entry.mark(offset);
        for (int row = 0; row < entry.rows; ++row) {
            for (int cell = 0; cell < entry.cellsPerRow; ++cell, ++item) {
                const int parameter = entry.firstParam + cell;
                // A miss still advances item in the loop header, so item is the cell's position in
                // the whole table, not among the matches.
                if (d->memAPI->getValue(entry.module, parameter, row, 0, 0) != mark)
                    continue;
                ++found;
                if (matches)
                    matches->append({entry.module, parameter, row, item});
                if (firstOnly)
                    return found - 1;
            }
        }
    }
    return found - 1;
}

void CSearchablePopup::selectMatchingItem(int offset)
{
    if (!d->popup || d->direct)
        return;
    QList<searchMatch> matches;
    // The first match in table order wins. Its item counts from 0 and the popup's item 0 is none,
    // so a match at 4 selects 5; no match or no model selects 0.
    const int item = findMatches(offset, &matches, false) >= 0 ? matches.front().item + 1 : 0;
    // The earlier state is kept, so that a caller's own setSelecting(true) outlasts this call.
    const bool wasSelecting = d->selecting;
    d->selecting = true;
    if (d->rawSelection)
        d->popup->setRawSelection(item);
    else
        d->popup->setSelection(item);
    if (!wasSelecting)
        d->selecting = false;
}

void CSearchablePopup::clearMatches(int offset)
{
    if (!d->memAPI)
        return;
    QList<searchMatch> matches;
    // All matches are collected before the first write, so the search never runs over cells this
    // loop is changing.
    findMatches(offset, &matches, false);
    for (const searchMatch &match : std::as_const(matches))
        d->memAPI->setValue(match.module, match.parameter, match.index, 0, IMemAPI::editToken(0), 1);
}

bool CSearchablePopup::assignToItem(int item, int offset)
{
    if (!d->memAPI)
        return false;
    // The mark goes first, also for an item the table does not hold.
    clearMatches(offset);
    int base = 0;
    const searchEntry *target = nullptr;
    for (const searchEntry &entry : d->entries) {
        if (item > base && item <= base + entry.cells()) {
            target = &entry;
            break;
        }
        base += entry.cells();
    }
    if (item == 0)
        return true;
    if (!target)
        return false;
    // With 64 cells before the target block (base 64), item 70 gives k = 5; at 2 cells per row
    // that is row 2, second cell. The division is sound because a block can only be the target if
    // it has cells.
    const int k = item - base - 1;
    d->memAPI->setValue(target->module, target->firstParam + k % target->cellsPerRow, k / target->cellsPerRow,
                        target->mark(offset), IMemAPI::editToken(0), 1);
    return true;
}

CPopup_orbix *CSearchablePopup::popup() const
{
    return d->popup;
}

IMemAPI *CSearchablePopup::memAPI() const
{
    return d->memAPI;
}

bool CSearchablePopup::isSelecting() const
{
    return d->selecting;
}

void CSearchablePopup::setSelecting(bool selecting)
{
    d->selecting = selecting;
}

void CSearchablePopup::changeUpdate(int)
{
    // A silenced report is dropped, not kept for later, so after a silenced bulk write the popup
    // needs a selectMatchingItem.
    if (d->silenced.load())
        return;
    d->reselect.request();
}

void CSearchablePopup::setValue(int item)
{
    if (d->selecting)
        return;
    assignToItem(item, valueOffset());
    // The popup is set from the cells again, so it shows what the model holds, not what was
    // picked. Without entries there is nothing to read and the pick stays.
    if (!d->entries.empty())
        selectMatchingItem(valueOffset());
}
