/*
 * Builds the tape deck's window through the base class, then points its tape movie at the add-on's
 * own folder once the services can name it.
 */
#include "spoolboxaddon.h"

#include <cmoviewidget_orbix.h>
#include <iclientservices.h>

QWidget *Spoolbox_AddOn::newEditor(int windowId, HRESULT &result)
{
    QWidget *window = TAddOnEffect_orbix::newEditor(windowId, result);
    auto *spoolbox = dynamic_cast<Spoolbox *>(window);
    IClientServices *editor = services();
    // Without a deck window or services there is no folder to set, and the base class's window and
    // result go back unchanged.
    if (!spoolbox || !editor)
        return window;
    QString folder;
    if (editor->getAddOnFolder(this, &folder) == S_OK)
        spoolbox->tapeMovie->setPathPrefix(folder);
    return window;
}

ORBIX_ADDON_FACTORY(Spoolbox_AddOn)
