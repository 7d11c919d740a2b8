/*
 * Runs the GEQ linking dialog: a linked pair gets the question whether to break its link, an
 * unlinked one the form with the ways to make it. runDialog() finds the parameter block, checks
 * the unit against the block's element count and binds one notifier to each unit of the pair;
 * these two carry the link value in both branches. makeLink() copies the GEQ/PEQ selection before
 * it writes the link. A link is a number that both units share, and 0 stands for none.
 */
#include "linkingieditorextensions.h"

#include <csimplenotifier.h>
#include <imemapi.h>
#include <ipromptprovider_orbix.h>
#include <nsutilities.h>

#include <QLayout>
#include <QPointer>

namespace {

const CPairForm_orbix::Design kLinkingDesign{
    .objectName = "Linking",
    .layoutName = "LinkingLayout",
    .context = "Linking",
    .caption = "GEQ LINKING",
    .groupTitle = "Make Link?",
    .tabOrder = false,
};

// The unit's GEQ/PEQ selection; the PEQ setup and the PEQ that a reset puts back.
constexpr int kGeqPeqModule = 114;
constexpr int kPeqSetupModule = 115;
constexpr int kPeqModule = 116;
constexpr int kLastPeqParameter = 42;

// The block of the link parameters, found by name once.
TParamNameEntry geqBlock[] = {{"kGEQ", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved}, {nullptr, 0, 0}};

void write(IMemAPI *model, int module, int parameter, int unit, int value)
{
    model->setValue(module, parameter, unit, value, IMemAPI::editToken(0), 1);
}

void copySelection(IMemAPI *model, int from, int to)
{
    write(model, kGeqPeqModule, 0, to, model->getValue(kGeqPeqModule, 0, from, 0, 0));
}

} // namespace

Linking::Linking(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : CPairForm_orbix(kLinkingDesign, parent, name, flags)
{
    // This constraint holds the dialog at its layout's size hint, so the user can't resize it.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

LinkingIEditorExtensions::LinkingIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent,
                                                   const char *name, Qt::WindowFlags flags)
    : TPairDialog_orbix<Linking>(context, parent, name, flags)
    , m_address(QStringLiteral("FEkGEQ/kGEQLink"))
{ }

HRESULT LinkingIEditorExtensions::runDialog()
{
    const QPointer<LinkingIEditorExtensions> self(this);
    IMemAPI *model = getMemAPI();
    if (NS_Utilities::mainThreadRunning() && model) {
        // The table outlives the dialog, so a later run finds the block resolved. While it stays
        // unresolved the count below is 0, and the run ends without asking anything.
        if (geqBlock[0].moduleId == TParamNameEntry::kUnresolved)
            model->resolveNames(geqBlock);
        const int block = geqBlock[0].moduleId;
        const short count = block == TParamNameEntry::kUnresolved ? 0 : model->elementCount(block, 0);
        const short unit = short(m_channel);
        // Only a unit the console has: the pair's odd unit must be there too.
        if (unit >= 0 && unit < count) {
            // Clearing the lowest bit gives the pair's first unit: units 4 and 5 both give 4,
            // shown as GEQ5 and GEQ6.
            const int even = unit & ~1;
            const QString left = QStringLiteral("GEQ%1").arg(even + 1);
            const QString right = QStringLiteral("GEQ%1").arg(even + 2);
            setPairNames(left, right);
            const QString caption = tr("CONFIRMATION");
            const QString question = QStringLiteral("Break Link? (%1-%2)").arg(left, right);

            CSimpleNotifier_orbix evenLink;
            evenLink.setNamedAddress(m_address);
            model->bindProxy(&evenLink, even);
            CSimpleNotifier_orbix oddLink;
            oddLink.setNamedAddress(m_address);
            model->bindProxy(&oddLink, even + 1);

            // The even unit's link alone decides between breaking and making.
            if (evenLink.readValue() != 0) {
                // What rejects the dialog (a change of the console's GEQ selection) ends
                // the question as No; the closing goes with the question.
                NS_Utilities::CPromptCloser_orbix breakQuestion;
                connect(this, &QDialog::rejected, &breakQuestion, &NS_Utilities::CPromptCloser_orbix::close);
                const bool yes = confirmBreak(parentWidget(), caption, question, &breakQuestion);
                // The dialog may be gone once the question returns; then, as after a No, both
                // links stay as they are.
                if (self && yes) {
                    evenLink.setValue(0);
                    oddLink.setValue(0);
                }
            } else if (exec() == QDialog::Accepted && self) {
                makeLink(model, even, evenLink, oddLink);
            }
        }
    }
    if (self)
        deleteLater();
    return S_OK;
}

void LinkingIEditorExtensions::makeLink(IMemAPI *model, int even, CSimpleNotifier_orbix &evenLink,
                                        CSimpleNotifier_orbix &oddLink)
{
    // Both units take one history from here: nothing before the link can be undone.
    model->clearUndoHistory();
    const int odd = even + 1;
    // Counted from 1 to keep clear of 0, which means no link: units 4 and 5 get number 3.
    const int linkNumber = even / 2 + 1;
    switch (choice()) {
    case LeftToRight:
        // The selection is copied before either link is written, and the link of the unit copied
        // from is written first.
        copySelection(model, even, odd);
        evenLink.setValue(linkNumber);
        oddLink.setValue(linkNumber);
        break;
    case RightToLeft:
        copySelection(model, odd, even);
        oddLink.setValue(linkNumber);
        evenLink.setValue(linkNumber);
        break;
    case ResetBoth:
        // The window's own unit is the source here: with channel 5 and even unit 4, the selection
        // goes from 5 to 4.
        copySelection(model, m_channel, m_channel == even ? odd : even);
        evenLink.setValue(linkNumber);
        oddLink.setValue(linkNumber);
        write(model, kPeqSetupModule, 1, even, 0);
        write(model, kPeqSetupModule, 2, even, 1);
        write(model, kPeqSetupModule, 3, even, 0);
        // Parameters 1 to 42 take the model's defaults, written to the even unit once both links
        // are set.
        for (int parameter = 1; parameter <= kLastPeqParameter; ++parameter)
            write(model, kPeqModule, parameter, even, model->getDefaultValue(kPeqModule, parameter, even, 0, 0));
        break;
    default:
        break;
    }
}
