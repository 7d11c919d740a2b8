/*
 * Puts the yes/no questions of the GEQ window and turns a typed kilohertz value into hertz. For a
 * patch change, confirm() reads two preferences, gathers the names of the old and new insert
 * points and the unit that holds the new one, and then decides whether to ask. S_OK lets the
 * change go on and E_FAIL refuses it. The EQ type question answers with a bool instead, and the
 * frequency conversion shares no state with either.
 */
#include "geqconfirm.h"

#include "geq.h"

#include <csearchablepopup.h>
#include <imemapi.h>
#include <iprefsquery.h>
#include <ipromptprovider_orbix.h>

namespace {

constexpr int kAskEveryChange = 5;
constexpr int kAskPointToPoint = 13;
constexpr int kInsertPointTable = 18;
constexpr int kInputSourceTable = 15;

// What holds the insert points of table 18: the inputs hold 1-56, the outputs (mix
// buses, matrices, stereo outputs) 57-92, the cue and monitor inserts 93 on.
constexpr int kInputInserts = 126;
constexpr int kOutputInserts = 133;
constexpr int kMonitorInserts = 134;
constexpr int kFirstOutputPoint = 57;
constexpr int kFirstMonitorPoint = 93;

// The GEQ unit an insert point holds already (input source number, 0: none).
int holderOf(IMemAPI *model, int point)
{
    // Points count from 1 and each table from 0, so the first point of a range is subtracted:
    // point 1 reads input index 0, point 60 output index 3 and point 93 monitor index 0. A point
    // of 0 or less has no holder.
    if (point < 1)
        return 0;
    if (point < kFirstOutputPoint)
        return model->getValue(kInputInserts, 0, point - 1, 0, 0);
    if (point < kFirstMonitorPoint)
        return model->getValue(kOutputInserts, 0, point - kFirstOutputPoint, 0, 0);
    return model->getValue(kMonitorInserts, 0, point - kFirstMonitorPoint, 0, 0);
}

QString tableText(IMemAPI *model, short unit, int table, int value, QString text = QString())
{
    model->valueText(unit, table, &text, 0, value, 0, 0, 0);
    return text;
}

} // namespace

GEQPatchIConfirmUserAction::GEQPatchIConfirmUserAction(IMemAPI *memAPI, QObject *parent,
                                                       CSearchablePopup *searchablePopup)
    : QObject(parent)
    , m_memAPI(memAPI)
    , m_searchablePopup(searchablePopup)
{ }

QString GEQPatchIConfirmUserAction::insertedName(QString name)
{
    // Padding makes position 4 exist before the insert: "ABC" becomes "ABC IN ", while "ABCDEF"
    // becomes "ABCDIN EF".
    if (name.size() < 4)
        name = name.leftJustified(4, QLatin1Char(' '));
    return name.insert(4, QLatin1String("IN "));
}

HRESULT GEQPatchIConfirmUserAction::confirm(QWidget *, int oldValue, int newValue)
{
    IPrefsQuery *preferences = m_memAPI ? m_memAPI->preferences() : nullptr;
    if (!preferences)
        return S_OK;
    const bool askEveryChange = preferences->getValue(kAskEveryChange).toBool();
    const bool askPointToPoint = preferences->getValue(kAskPointToPoint).toBool();
    if (!askEveryChange && !askPointToPoint)
        return S_OK;

    const short unit = short(m_searchablePopup ? m_searchablePopup->valueOffset() : 0);
    const QString unitName = QStringLiteral("GEQ%1").arg(unit + 1);
    const QString oldName = tableText(m_memAPI, unit, kInsertPointTable, oldValue);
    const QString newName = tableText(m_memAPI, unit, kInsertPointTable, newValue);
    const int holder = holderOf(m_memAPI, newValue);
    const QString holderName = tableText(m_memAPI, unit, kInputSourceTable, holder, QStringLiteral("NONE"));

    // Past the return above at least one preference is on, so the last two terms matter just when
    // the point-to-point one is. With that one alone, 5 to 9 asks, 5 to 0 does not, and 0 to 9
    // asks if a unit holds point 9.
    const bool ask = askEveryChange || (oldValue > 0 && newValue != 0) || (oldValue == 0 && holder > 0);
    if (!ask)
        return S_OK;

    // The names go into one arg() call, which fills the places in a single pass, so a percent sign
    // in a name is not taken for another place.
    QString text = tr("Change Patch?\n[%1] : %2 -> %3").arg(unitName, oldName, newName);
    if (holder >= 1)
        text = tr("Change Patch?\n[%1] : %2 -> %3\n\n%4 Already Patched to %5")
                   .arg(unitName, oldName, newName, holderName, insertedName(newName));

    // A change of the window's unit closes the question as refused.
    if (auto *window = qobject_cast<GEQ *>(parent()))
        return window->askYesNo(window, tr("Confirmation"), text, &GEQ::closePatchConfirmDialog) ? S_OK : E_FAIL;
    const int answer = NS_Utilities::promptProvider().message(qobject_cast<QWidget *>(parent()),
                                                              NS_Utilities::IPromptProvider_orbix::Question,
                                                              tr("Confirmation"), text, {tr("&Yes"), tr("&No")}, 1, 1);
    // Answer 0 is the first button, Yes; any other answer refuses the change.
    return answer == 0 ? S_OK : E_FAIL;
}

EQTypeChangeConfirm::EQTypeChangeConfirm(QWidget *dialogParent, bool toPeq)
    : m_dialogParent(dialogParent)
    , m_toPeq(toPeq)
{ }

bool EQTypeChangeConfirm::confirm(COnOffButton_orbix *button)
{
    if (button && button->isOn())
        return true;
    const int answer = NS_Utilities::promptProvider().message(
        m_dialogParent, NS_Utilities::IPromptProvider_orbix::Question, QStringLiteral("Confirmation"),
        m_toPeq ? QStringLiteral("Change to PEQ?") : QStringLiteral("Change to GEQ?"),
        {QStringLiteral("OK"), QStringLiteral("Cancel")}, 1, 1);
    return answer == 0;
}

void EqFreqEditTextPreprocessor::preprocess(QString &text, QString &format)
{
    const qsizetype unit = text.indexOf(QLatin1String("kHz"));
    if (unit < 0)
        return;
    // Anything but a number before the unit reads as 0 (toDouble's answer then).
    const double kiloHertz = text.left(unit).trimmed().toDouble();
    // "2.5 kHz" gives 2.5 and then the text "2500". A text without "kHz" has left above, with its
    // format untouched.
    text = QString::asprintf("%.0f", kiloHertz * 1000.0);
    format = QStringLiteral("%.0f");
}
