/*
 * Turns one row of a plug-in's static table into a heap record and frees what that record holds.
 * The order is reset, fill, free: filling replaces only the pointers for which the row has a
 * value, and freeing deletes the objects made for them. The record itself belongs to the caller
 * throughout.
 */
#include "addonentry.h"

#include "taddondefinition_orbix.h"

#include <QKeySequence>
#include <QString>

// Overwrites the pointers without deleting what they point to, so a filled record must go through
// freeAddOnEntryMembers first.
void initAddOnEntry(TAddOnEntry *entry)
{
    if (entry)
        *entry = TAddOnEntry{};
}

void deleteAndNullString(QString *&text)
{
    QString *doomed = text;
    text = nullptr;
    delete doomed;
}

void deleteAndNullKeySequence(QKeySequence *&keys)
{
    QKeySequence *doomed = keys;
    keys = nullptr;
    delete doomed;
}

void freeAddOnEntryMembers(TAddOnEntry *entry)
{
    if (!entry)
        return;
    deleteAndNullString(entry->caption);
    deleteAndNullKeySequence(entry->shortcut);
    deleteAndNullString(entry->menuPath);
}

void fillAddOnEntry(TAddOnEntry &entry, const TAddOnEntryRow_orbix &row)
{
    entry.classId = swapGuidByteOrder(row.classId);
    entry.pageId = row.pageId;
    if (row.caption)
        entry.caption = new QString(QString::fromUtf8(row.caption));
    // A default QKeyCombination has the key Qt::Key_unknown, so a row without a shortcut allocates
    // nothing.
    if (row.shortcut.key() != Qt::Key_unknown)
        entry.shortcut = new QKeySequence(row.shortcut);
    if (row.menuPath)
        entry.menuPath = new QString(QString::fromUtf8(row.menuPath));
    entry.menuOrder = row.menuOrder;
    entry.itemOrder = row.itemOrder;
    entry.flags = row.flags;
    setAddOnEntryTag(entry, row.tag);
    entry.reserved = row.reserved;
    entry.tagValue = row.tagValue;
    entry.windowId = row.windowId;
    entry.menuId = row.menuId;
    entry.itemId = row.itemId;
}
