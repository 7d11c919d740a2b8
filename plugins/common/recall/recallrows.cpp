/*
 * Translates a row or output index of a window into its module, its caption or its head-amp
 * element, keeping no state between calls. The output functions all rest on one table of ranges;
 * the input functions split the rows at 64, 112, 120 and 184. A row outside a function's range
 * gives an empty text, or -1 as element.
 */
#include "recallrows.h"

#include <imemapi.h>

namespace NSRecallRows {

namespace {

struct TModuleRange
{
    int first;
    int last;
};
// The position in the table is the module number; the ranges join without a gap from 0 to 35.
constexpr TModuleRange kOutputModules[] = {{0, 23}, {24, 31}, {32, 35}};
constexpr int kOutputModuleCount = int(std::size(kOutputModules));

constexpr int kChannelNameTable = 23;
constexpr int kFirstADRow = kInputChannels; // A/D inputs 1-48
constexpr int kFirstStereoADRow = kFirstADRow + 48; // stereo A/D inputs 1-4, L and R
constexpr int kFirstExternalRow = kFirstStereoADRow + 8; // external units 1-8, ports 1-8

} // namespace

void outputModuleRange(int module, int *first, int *last)
{
    const bool known = module >= 0 && module < kOutputModuleCount;
    if (first)
        *first = known ? kOutputModules[module].first : -1;
    if (last)
        *last = known ? kOutputModules[module].last : -1;
}

int outputModuleOf(int index)
{
    for (int module = 0; module < kOutputModuleCount; ++module) {
        if (index >= kOutputModules[module].first && index <= kOutputModules[module].last)
            return module;
    }
    // Such an index is negative or above 35, so callers cannot mistake it for module 0, 1 or 2.
    return index;
}

// Expects 0 to 35: index 30 lies in module 1, which starts at 24, and gives 6.
int outputIndexInModule(int index)
{
    int first = -1;
    outputModuleRange(outputModuleOf(index), &first, nullptr);
    return index - first;
}

QString outputChannelLabel(int row)
{
    static const char *const stereo[] = {"ST AL", "ST AR", "ST BL", "ST BR"};
    switch (outputModuleOf(row)) {
    case 0:
        return QString::asprintf("MIX%2d", row + 1);
    case 1:
        return QString::asprintf("MTRX%d", row - 23);
    case 2:
        return QString::fromLatin1(stereo[row - 32]);
    default:
        return QString();
    }
}

QString inputChannelLabel(IMemAPI *model, int row, bool pairMode)
{
    QString text;
    if (model && row >= 0 && row < kInputChannels)
        model->valueText(0, kChannelNameTable, &text, 0, row, pairMode ? 1 : 0, 0, 0);
    return text;
}

QString headAmpRowLabel(int row)
{
    if (row >= kFirstADRow && row < kFirstStereoADRow)
        return QString::asprintf("AD%2d", row - kFirstADRow + 1);
    // The parity of the row itself picks the side because the first row, 112, is even: row 115
    // gives "AD2R".
    if (row >= kFirstStereoADRow && row < kFirstExternalRow)
        return QString::asprintf("AD%d%c", (row - kFirstStereoADRow) / 2 + 1, row % 2 == 0 ? 'L' : 'R');
    // Likewise 120 is a multiple of 8, so row % 8 is the port: row 137 gives "ExtHA3-2".
    if (row >= kFirstExternalRow && row < kInputRows)
        return QString::asprintf("ExtHA%d-%d", (row - kFirstExternalRow) / 8 + 1, row % 8 + 1);
    return QString();
}

int headAmpElementOfRow(int row)
{
    if (row >= kFirstADRow && row < kFirstExternalRow)
        return row + 8;
    if (row >= kFirstExternalRow && row < kInputRows)
        return row - kFirstExternalRow;
    return -1;
}

} // namespace NSRecallRows
