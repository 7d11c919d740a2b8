/*
 * Asks the user to confirm a patch change of an output port and turns the answer into an HRESULT.
 * The preferences are read again for each request, so a changed preference counts from the next
 * one on. When a question is due, the popup's element id and the stored index give the port's
 * name, the console model gives both source names, and the finished text goes to the prompt
 * provider.
 */
#include "patchconfirm.h"

#include "patchsources.h"

#include <cpopup_orbix.h>
#include <imemapi.h>
#include <iprefsquery.h>
#include <ipromptprovider_orbix.h>

#include <QCoreApplication>
#include <QVariant>

#include <limits>

namespace NSOutputPatchPairs {

namespace {

constexpr int kAskEveryChange = 5;
constexpr int kAskSourceToSource = 13;

constexpr int kOmniPorts = 24;
constexpr int kSlots = 4;
constexpr int kSlotOutputs = 16;
// portName indexes this list and takes its range check from the list's own length.
constexpr const char *kTwoTrackPorts[] = {"2TR D1L", "2TR D1R", "2TR D2L", "2TR D2R", "2TR D3L", "2TR D3R"};
constexpr int kTwoTrackCount = int(std::size(kTwoTrackPorts));

} // namespace

// Preference 5 is tested first, so it wins when 13 is set as well. Without a model or its
// preferences the mode is Never.
PatchQuestionMode patchQuestionMode(IMemAPI *memory)
{
    IPrefsQuery *preferences = memory ? memory->preferences() : nullptr;
    if (!preferences)
        return PatchQuestionMode::Never;
    if (preferences->getValue(kAskEveryChange).toBool())
        return PatchQuestionMode::Always;
    return preferences->getValue(kAskSourceToSource).toBool() ? PatchQuestionMode::OnReplace : PatchQuestionMode::Never;
}

bool askPatchChange(QWidget *parent, const QString &destination, const QString &oldSource, const QString &newSource)
{
    const QString text = QCoreApplication::translate("PatchConfirm", "Change Patch?\n[%1] : %2 -> %3")
                             .arg(destination, oldSource, newSource);
    const int answer = NS_Utilities::promptProvider().message(
        parent, NS_Utilities::IPromptProvider_orbix::Question,
        QCoreApplication::translate("PatchConfirm", "Confirmation"), text,
        {QCoreApplication::translate("PatchConfirm", "&Yes"), QCoreApplication::translate("PatchConfirm", "&No")}, 1,
        1);
    // The answer is a position in the button list above: 0 is Yes, and any other result counts as
    // a refusal.
    return answer == 0;
}

PatchConfirm::PatchConfirm(IMemAPI *memory, QObject *parent, int index)
    : QObject(parent)
    , m_memory(memory)
    , m_index(index)
{ }

// Only the slot kinds use output: element 128 with index 3 and output 15 gives "S4-16", while
// element 127 with index 2 gives "OMNIOUT3" whatever the output is.
QString PatchConfirm::portName(int elementId, int index, int output)
{
    switch (elementId) {
    case 127:
    case 135:
        if (index >= 0 && index < kOmniPorts)
            return QStringLiteral("OMNIOUT%1").arg(index + 1);
        break;
    case 128:
    case 136:
        if (index >= 0 && index < kSlots && output >= 0 && output < kSlotOutputs)
            return QStringLiteral("S%1-%2").arg(index + 1).arg(output + 1);
        break;
    case 131:
    case 139:
        if (index >= 0 && index < kTwoTrackCount)
            return QString::fromLatin1(kTwoTrackPorts[index]);
        break;
    default:
        break;
    }
    return QString();
}

// Needs a model. confirm gets here only with one, because patchQuestionMode answers Never for a
// null model.
QString PatchConfirm::sourceName(int source) const
{
    QString text;
    // The table's entry index travels as 16 bits: a number that does not fit names no entry.
    if (source < 0 || source > std::numeric_limits<short>::max())
        return text;
    m_memory->valueText(short(source), kPatchSourceTable, &text, 0, source, 0, 0, 0);
    return text;
}

HRESULT PatchConfirm::confirm(QWidget *sender, int oldValue, int newValue)
{
    auto *popup = dynamic_cast<CPopup_orbix *>(sender);
    const PatchQuestionMode mode = patchQuestionMode(m_memory);
    // Source 0 is no source, so in OnReplace mode 0 -> 5 and 5 -> 0 pass without a question and 3
    // -> 5 asks. A sender that is no patch popup passes too.
    if (!popup || mode == PatchQuestionMode::Never
        || (mode == PatchQuestionMode::OnReplace && (oldValue == 0 || newValue == 0)))
        return S_OK;

    const QString newName = sourceName(newValue);
    const QString oldName = sourceName(oldValue);
    // The output within the slot is a 16-bit field of the popup's binding.
    const int output = short(popup->parameterNumber());
    const QString port = portName(popup->elementId(), m_index, output);
    return askPatchChange(qobject_cast<QWidget *>(parent()), port, oldName, newName) ? S_OK : E_FAIL;
}

} // namespace NSOutputPatchPairs
