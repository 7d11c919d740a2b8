#pragma once

#include "memapi_global.h"

#include <QList>
#include <QString>

struct TCatalogueBlock;

// One part of a parameter address, resolved: a run of elements of one block, and one
// parameter of it or every parameter (an address that names only its block).
struct TAddressPart
{
    const TCatalogueBlock *block = nullptr;
    int moduleId = 0;
    bool allParameters = false;
    int parameter = 0;
    int firstElement = 0;
    int elementCount = 1;
};

// Reads the address texts the windows write: two hexadecimal digits (either case, or
// a blank and a digit) or an element placeholder, "k" and the block name, "/", "k" and
// the parameter name; a block alone ("kBlock": all its parameters); a block and an empty
// parameter ("kBlock/": its first parameter); and composites, whose
// later parts follow ";" and two hexadecimal digits giving the number of elements the
// part covers. The placeholders resolve with the element of the binding: FE the
// element, FD the next one, FC and FB the left and right channel of the stereo input
// pair, FA and F9 those of the effect return pair.
class ORBIX_MEMAPI_EXPORT CParameterAddress_orbix
{
public:
    // The parts of the address bound with element, or an empty list and the reason in
    // *error. An address is never bound in part: one bad part refuses all of it.
    static QList<TAddressPart> read(const QString &address, int element, QString *error = nullptr);
    // Row row of the parts, counted through all of them: one part of one element, or an
    // empty list and the reason when the row is beyond them.
    static QList<TAddressPart> row(const QList<TAddressPart> &parts, int row, QString *error = nullptr);
};
