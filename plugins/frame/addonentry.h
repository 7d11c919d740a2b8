#pragma once

#include <taddonentry.h>

struct TAddOnEntryRow_orbix;

// Sets a freshly allocated record to the defaults; it owns nothing yet.
void initAddOnEntry(TAddOnEntry *entry);
// Deletes caption, shortcut and menu path, in that order, and nulls them.
void freeAddOnEntryMembers(TAddOnEntry *entry);
// Copies a table row into a record that holds the defaults. May throw (allocation); the
// record then owns what was made so far.
void fillAddOnEntry(TAddOnEntry &entry, const TAddOnEntryRow_orbix &row);

// Each does nothing for null and nulls the pointer before deleting the object.
void deleteAndNullString(QString *&text);
void deleteAndNullKeySequence(QKeySequence *&keys);
