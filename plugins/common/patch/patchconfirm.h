#pragma once

#include <iconfirmuseraction.h>

#include <QObject>

class IMemAPI;
class QWidget;

namespace NSOutputPatchPairs {

// When a patch change is asked about: preference 5 asks before every change, preference
// 13 only before one that replaces an existing patch.
enum class PatchQuestionMode { Never, Always, OnReplace };
PatchQuestionMode patchQuestionMode(IMemAPI *memory);
// "Change Patch?\n[destination] : old -> new" as a Yes/No question, No the default;
// true for Yes.
bool askPatchChange(QWidget *parent, const QString &destination, const QString &oldSource, const QString &newSource);

// Asks "Change Patch?" before a patch popup of an output port changes its source, as
// the preferences say: preference 5 asks before every change, preference 13 only before
// a change from one source to another. The popup's element id tells which kind of port
// asks; index is the OMNI output (0-23), the slot (0-3) or the 2TR output (0-5).
//
// A child of the form that owns the popups, so it lives as long as they can ask.
class PatchConfirm : public QObject, public NS_Utilities::IConfirmUserAction
{
public:
    PatchConfirm(IMemAPI *memory, QObject *parent, int index);

    HRESULT confirm(QWidget *sender, int oldValue, int newValue) override;

    // The port's name in the question: "OMNIOUT3", "S4-16", "2TR D1L"; empty for a
    // popup of another element or a port outside its list.
    static QString portName(int elementId, int index, int output);

private:
    QString sourceName(int source) const;

    IMemAPI *const m_memory;
    const int m_index;
};

} // namespace NSOutputPatchPairs
