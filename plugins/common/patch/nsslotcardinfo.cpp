/*
 * Gives a card id its fixed row of name and flags, from a map built at the first lookup; an id
 * without a row gets one shared default row, so callers need no check for a missing card.
 */
#include "nsslotcardinfo.h"

#include <QMap>

namespace NSSlotCardInfo {

CCardInfo::CCardInfo(const QString &name, unsigned char first, unsigned char second)
    : m_name(name)
    , m_first(first)
    , m_second(second)
{ }

CCardInfo::CCardInfo(const CCardInfo &other) = default;

CCardInfo &CCardInfo::operator=(const CCardInfo &other) = default;

CCardInfo::~CCardInfo() = default;

namespace {

struct CardRow
{
    int id;
    const char *name;
    unsigned char first;
    unsigned char second;
};

// Ids must stay unique: insert() replaces an earlier row with the same id.
constexpr CardRow kCards[] = {
    {1, "CARD-01", 0, 0},  {2, "CARD-02", 0, 0},  {3, "CARD-03", 0, 0},  {4, "CARD-04", 0, 0},  {5, "CARD-05", 0, 0},
    {6, "CARD-06", 0, 0},  {7, "CARD-07", 0, 0},  {8, "CARD-08", 0, 0},  {9, "CARD-09", 0, 0},  {10, "CARD-10", 0, 0},
    {11, "CARD-11", 0, 0}, {12, "CARD-12", 1, 1}, {13, "CARD-13", 0, 1}, {14, "CARD-14", 0, 0}, {15, "CARD-15", 0, 0},
    {16, "CARD-16", 0, 0}, {17, "CARD-17", 0, 0}, {18, "CARD-18", 0, 1}, {19, "CARD-19", 0, 0}, {20, "CARD-20", 0, 0},
};

// Filled inside the one-time initialisation, so that two first callers cannot fill it
// at once.
const QMap<int, CCardInfo> &cardTable()
{
    static const QMap<int, CCardInfo> table = [] {
        QMap<int, CCardInfo> rows;
        for (const CardRow &row : kCards)
            rows.insert(row.id, CCardInfo(QString::fromLatin1(row.name), row.first, row.second));
        return rows;
    }();
    return table;
}

} // namespace

const CCardInfo &cardInfo(int cardID)
{
    // Static because a reference to it is handed out and must outlive the call.
    static const CCardInfo defaultRow(QStringLiteral("----"), 0, 0);
    const QMap<int, CCardInfo> &table = cardTable();
    const auto row = table.constFind(cardID);
    // constFind gives access to the row inside the map, where value() would return a temporary
    // copy. The map is not changed after it is built, so the reference holds.
    return row != table.constEnd() ? *row : defaultRow;
}

} // namespace NSSlotCardInfo
