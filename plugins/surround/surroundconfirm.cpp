/*
 * Turns a Yes/No question into the result the popup acts on.
 */
#include "surroundconfirm.h"

#include <ipromptprovider_orbix.h>

PopupIConfirmUserAction::PopupIConfirmUserAction(QObject *parent)
    : QObject(parent)
{ }

HRESULT PopupIConfirmUserAction::confirm(QWidget *sender, int, int)
{
    const int answer = NS_Utilities::promptProvider().message(sender, NS_Utilities::IPromptProvider_orbix::Question,
                                                              tr("Confirmation"), tr("Change Surround Mode?"),
                                                              {tr("&Yes"), tr("&No")}, 1, 1);
    // The answer is the index of the button: 0 is Yes, and any other value refuses the change.
    return answer == 0 ? S_OK : E_FAIL;
}
