/*
 * Decides whether a patch change goes through at once or only after a Yes/No question, and words
 * that question. The confirm methods first check questionsWanted, then read names and present
 * users through the model, and only then decide whether to ask. For the searchable popups, static
 * row tables turn the new value into the module, element and parameter where the target's user is
 * stored. The output, direct out and insert-out patches differ in their tables and texts and share
 * one confirm; input and insert-in patches have rules of their own.
 */
#include "nspatchcommon.h"

#include "csearchablepopup.h"

#include <cpopup_orbix.h>
#include <imemapi.h>
#include <iprefsquery.h>
#include <ipromptprovider_orbix.h>

#include <QVariant>
#include <QWidget>

#include <iterator>

namespace NSPatchCommon {

namespace {

constexpr int kAskEveryChange = 5;
constexpr int kAskOnReplace = 13;

// Table numbers for the model's valueText. The replacing patches bring the table of their patch
// names in Texts instead.
constexpr int kChannelTable = 23;
constexpr int kInputSourceTable = 15;
constexpr int kInsertInTable = 151;
constexpr int kInsertPointTable = 18;

constexpr int kFirstFixedDestination = 100;
// The position is the destination less 100, so the order matters: 103 is "OSC".
constexpr const char *kFixedDestinations[] = {"MONITOR L", "MONITOR R", "MONITOR C", "OSC",
                                              "TALKBACK",  "CUE L",     "CUE R"};

// Filled by the model that resolves it; one table per plug-in.
TParamNameEntry s_inputPatchNames[] = {
    {"kPatchInInput/kPatchIn", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {nullptr, TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
};

using TargetRow = CTargetPatchConfirm::TargetRow;

// The ranges join without gap or overlap from 1 to 110. Value 95 lies in the third row: 95 - 89 =
// 6, at 2 per element that is element 3, parameter 0, in module 129 and then 137.
constexpr TargetRow kOutputRows[] = {
    {1, 24, 1, 127, 135, 17},
    {25, 88, 16, 128, 136, 17},
    {89, 104, 2, 129, 137, 16},
    {105, 110, 1, 131, 139, 17},
};
// Each range counts its elements from 0 again: 65 is element 0 of module 131, not a continuation
// of the 64 values before it.
constexpr TargetRow kDirectOutRows[] = {
    {1, 64, 16, 128, 136, 17},
    {65, 70, 1, 131, 139, 17},
};
constexpr TargetRow kInsertOutRows[] = {
    {1, 64, 16, 128, 136, 17},
    {65, 80, 2, 129, 137, 16},
    {81, 92, 1, 130, 138, 18},
    {93, 98, 1, 131, 139, 17},
};
// Values below 137 match no row, so for them targetUser reports no user and the question can only
// come from the other conditions.
constexpr TargetRow kInsertInRows[] = {
    {137, 156, 1, 130, 138, 18},
};

} // namespace

QStringList fixedDestinationNames()
{
    // Made at run time: texts held by Qt must not point into the library's constants.
    QStringList names;
    for (const char *name : kFixedDestinations)
        names.append(QString::fromLatin1(name));
    return names;
}

TParamNameEntry *inputPatchNameTable()
{
    // Callers get the shared table itself, not a copy; what a later resolve writes into it shows
    // through this pointer.
    return s_inputPatchNames;
}

// --- CPatchConfirmBase --------------------------------------------------------------------

CPatchConfirmBase::CPatchConfirmBase(IMemAPI *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{ }

bool CPatchConfirmBase::questionsWanted(bool *askAlways) const
{
    // On this early way out *askAlways is left untouched, which is why callers set it to false
    // beforehand.
    IPrefsQuery *preferences = m_model ? m_model->preferences() : nullptr;
    if (!preferences)
        return false;
    *askAlways = preferences->getValue(kAskEveryChange).toBool();
    const bool askOnReplace = preferences->getValue(kAskOnReplace).toBool();
    return *askAlways || askOnReplace;
}

QString CPatchConfirmBase::text(int index, int table, int value, const QString &start) const
{
    QString result = start;
    if (m_model)
        m_model->valueText(short(index), table, &result, 0, value, 0, 0, 0);
    return result;
}

int CPatchConfirmBase::value(int module, int parameter, int element) const
{
    return m_model ? m_model->getValue(module, parameter, element, 0, 0) : 0;
}

HRESULT CPatchConfirmBase::ask(const QString &question) const
{
    // A parent that is not a widget makes the cast null, and the question then gets no parent
    // window. The answer is the button's position, so the order of the two buttons must stay as it
    // is.
    const int answer = NS_Utilities::promptProvider().message(qobject_cast<QWidget *>(parent()),
                                                              NS_Utilities::IPromptProvider_orbix::Question,
                                                              tr("Confirmation"), question, {tr("&Yes"), tr("&No")}, 1, 1);
    return answer == 0 ? S_OK : E_FAIL;
}

// --- InPatchIConfirmUserAction ------------------------------------------------------------

InPatchIConfirmUserAction::InPatchIConfirmUserAction(IMemAPI *model, QObject *parent, CPopup_orbix *popup)
    : CPatchConfirmBase(model, parent)
    , m_popup(popup)
{
    // confirm reads the module and parameter ids from this table. Without a model it never gets
    // that far, because questionsWanted has already said no.
    if (model)
        model->resolveNames(s_inputPatchNames);
}

HRESULT InPatchIConfirmUserAction::confirm(QWidget *, int oldValue, int newValue)
{
    bool askAlways = false;
    if (!questionsWanted(&askAlways))
        return S_OK;
    const int index = short(m_popup ? m_popup->boundIndex() : -1);
    const QString channel = text(index, kChannelTable, index);
    const QString oldName = text(index, kInputSourceTable, oldValue);
    const QString newName = text(index, kInputSourceTable, newValue);
    // With preference 13 alone, setting a channel to 0 is never asked about, even if it is
    // patched. The present patch is read from the model rather than taken from oldValue.
    bool asking = askAlways;
    // A channel that is patched already is asked about before its patch is replaced.
    if (!asking && newValue != 0)
        asking = value(s_inputPatchNames[0].moduleId, s_inputPatchNames[0].parameterId, index) != 0;
    if (!asking)
        return S_OK;
    // One arg() call fills all the places at once, so a "%1" inside a channel or patch name is not
    // taken for a place marker.
    return ask(tr("Change Patch?\n[%1] : %2 -> %3").arg(channel, oldName, newName));
}

// --- CTargetPatchConfirm ------------------------------------------------------------------

CTargetPatchConfirm::CTargetPatchConfirm(IMemAPI *model, QObject *parent, CSearchablePopup *popup,
                                         const TargetRow *rows, int rowCount)
    : CPatchConfirmBase(model, parent)
    , m_popup(popup)
    , m_rows(rows)
    , m_rowCount(rowCount)
{ }

// Reads the offset at the time of the question, so the same object serves whichever channel the
// popup stands on.
int CTargetPatchConfirm::channelIndex() const
{
    return short(m_popup ? m_popup->valueOffset() : 0);
}

int CTargetPatchConfirm::targetUser(int newValue, int *userTable) const
{
    *userTable = -1;
    // Both ends of a row belong to it, and the first row that fits decides. With the output rows,
    // value 42 falls into 25 to 88: 42 - 25 = 17, at 16 per element that is element 1, parameter
    // 1.
    for (int r = 0; r < m_rowCount; ++r) {
        const TargetRow &row = m_rows[r];
        if (newValue < row.first || newValue > row.last)
            continue;
        const int element = (newValue - row.first) / row.perElement;
        const int parameter = (newValue - row.first) % row.perElement;
        *userTable = row.userTable;
        const int user = value(row.firstModule, parameter, element);
        // If both modules hold a user, only the one in the first is reported. The caller's
        // userTable is set even when the result is 0, so the result has to be tested before the
        // table is used.
        return user != 0 ? user : value(row.secondModule, parameter, element);
    }
    return 0;
}

// --- CReplacingPatchConfirm ---------------------------------------------------------------

CReplacingPatchConfirm::CReplacingPatchConfirm(IMemAPI *model, QObject *parent, CSearchablePopup *popup,
                                               const TargetRow *rows, int rowCount, const Texts &texts)
    : CTargetPatchConfirm(model, parent, popup, rows, rowCount)
    , m_texts(texts)
{ }

QString CReplacingPatchConfirm::destinationName(int index) const
{
    // The index serves twice: as the element asked about and as the value to be named.
    return text(index, kChannelTable, index);
}

HRESULT CReplacingPatchConfirm::confirm(QWidget *, int oldValue, int newValue)
{
    bool askAlways = false;
    if (!questionsWanted(&askAlways))
        return S_OK;
    const int index = channelIndex();
    const QString newName = text(index, m_texts.nameTable, newValue);
    const QString oldName = text(index, m_texts.nameTable, oldValue);
    const QString destination = destinationName(index);
    int userTable = -1;
    const int user = targetUser(newValue, &userTable);
    // The name is looked up only for a real user, since userTable is -1 for a value outside the
    // rows.
    const QString other = user != 0 ? text(index, userTable, user) : QString();
    // A channel that had a target is asked about whatever comes next, also when it is cleared to
    // 0. One without a target is asked about only if the new target is in use: from 0 to a free
    // target passes silently.
    const bool asking = askAlways || oldValue > 0 || (oldValue == 0 && user > 0);
    if (!asking)
        return S_OK;
    // The arguments follow the place numbers in textB: the fourth is the present user, the fifth
    // the new target, the sixth the destination again. A changed text must keep to this order.
    if (user > 0 && newValue > 0)
        return ask(tr(m_texts.textB).arg(destination, oldName, newName, other, newName, destination));
    return ask(tr(m_texts.textA).arg(destination, oldName, newName, destination));
}

// --- the three replacing patches ----------------------------------------------------------

OutPatchIConfirmUserAction::OutPatchIConfirmUserAction(IMemAPI *model, QObject *parent, CSearchablePopup *popup)
    : CReplacingPatchConfirm(model, parent, popup, kOutputRows, int(std::size(kOutputRows)),
                             {25, QT_TR_NOOP("Change patch?\n[%1] : %2 -> %3\n\nYes to cancel the current %4 output patches."),
                              QT_TR_NOOP("Change patch?\n[%1] : %2 -> %3\n\n%4 is already patched to %5.\n\nYes to "
                                         "cancel the current %6 output patches.")})
{ }

QString OutPatchIConfirmUserAction::destinationName(int index) const
{
    // 104 gives 4, "TALKBACK"; 99 gives -1 and 107 gives 7, and both fall through to the table
    // lookup.
    const int fixed = index - kFirstFixedDestination;
    if (fixed >= 0 && fixed < int(std::size(kFixedDestinations)))
        return fixedDestinationNames().at(fixed);
    return CReplacingPatchConfirm::destinationName(index);
}

// Brings only data: the rows for values 1 to 70, name table 24 and the texts. The rows are kept by
// pointer, so they have to be static.
DirectOutIConfirmUserAction::DirectOutIConfirmUserAction(IMemAPI *model, QObject *parent, CSearchablePopup *popup)
    : CReplacingPatchConfirm(model, parent, popup, kDirectOutRows, int(std::size(kDirectOutRows)),
                             {24, QT_TR_NOOP("Change patch?\n[DIR %1] : %2 -> %3\n\nYes to cancel the current DIR %4 patches."),
                              QT_TR_NOOP("Change patch?\n[DIR %1] : %2 -> %3\n\n%4 is already patched to %5.\n\nYes "
                                         "to cancel the current DIR %6 patches.")})
{ }

// Unlike the direct outs, values 65 to 80 are read two per element here: 66 is element 0,
// parameter 1 of module 129.
InsertOutIConfirmUserAction::InsertOutIConfirmUserAction(IMemAPI *model, QObject *parent, CSearchablePopup *popup)
    : CReplacingPatchConfirm(model, parent, popup, kInsertOutRows, int(std::size(kInsertOutRows)),
                             {14, QT_TR_NOOP("Change patch?\n[INS %1] : %2 -> %3\n\nYes to cancel the current INS %4 patches."),
                              QT_TR_NOOP("Change patch?\n[INS %1] : %2 -> %3\n\n%4 is already patched to %5.\n\nYes "
                                         "to cancel the current INS %6 patches.")})
{ }

// --- InsertInIConfirmUserAction -----------------------------------------------------------

InsertInIConfirmUserAction::InsertInIConfirmUserAction(IMemAPI *model, QObject *parent, CSearchablePopup *popup)
    : CTargetPatchConfirm(model, parent, popup, kInsertInRows, int(std::size(kInsertInRows)))
{ }

HRESULT InsertInIConfirmUserAction::confirm(QWidget *, int oldValue, int newValue)
{
    bool askAlways = false;
    if (!questionsWanted(&askAlways))
        return S_OK;
    const int index = channelIndex();
    const QString newName = text(index, kInsertInTable, newValue);
    const QString oldName = text(index, kInsertInTable, oldValue);
    const QString channel = text(index, kChannelTable, index);
    int userTable = -1;
    const int user = targetUser(newValue, &userTable);
    // Unlike the replacing patches, clearing an insert (new value 0) is asked about only with
    // preference 5. A change between two points, or to one in use, is asked about with either
    // preference.
    const bool asking = askAlways || (oldValue > 0 && newValue > 0) || user > 0;
    if (!asking)
        return S_OK;
    if (user > 0) {
        // The lookup's userTable is not needed here: the single insert-in row names table 18 as
        // well. If the model supplies no text, the question says NONE.
        const QString other = text(index, kInsertPointTable, user, tr("NONE"));
        return ask(tr("Change Patch?\n[INS %1] : %2 -> %3\n\n%4 Already Patched to %5")
                       .arg(channel, oldName, newName, newName, other));
    }
    return ask(tr("Change Patch?\n[INS %1] : %2 -> %3").arg(channel, oldName, newName));
}

} // namespace NSPatchCommon
