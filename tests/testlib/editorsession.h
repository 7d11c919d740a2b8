#pragma once

// The editor component with the plug-ins of one folder of the test plug-ins, connected to
// a host and the console model, its user interface server attached to a shown workspace.
// Tests that open windows through the server derive their session from it.
#include <chostobject.h>
#include <fixtureplugins.h>

#include <compimpinitialise.h>
#include <consolememapi.h>
#include <cuserinterfaceserver.h>
#include <taddondescriptor.h>
#include <taddonlist.h>

#include <igenericeditorplugininterface_orbix.h>
#include <taddonentry.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QMdiArea>
#include <QPointer>

namespace TestLib {

class EditorSession
{
public:
    // The folder under the test plug-ins' folder, or a full path.
    enum PathKind { TestPlugIns, FullPath };
    explicit EditorSession(const QString &plugInFolder, PathKind kind = TestPlugIns)
        : host(new CHostObject_orbix)
    {
        component = new CompIMPInitialise;
        component->initialise(kind == FullPath ? plugInFolder : fixturePluginPath(plugInFolder));
        unsigned int flags = 0;
        connected = component->MPConnect(static_cast<IConnectionPointContainer *>(host), nullptr, 0, 0, &flags);
        server = component->userInterfaceServer();
        model = dynamic_cast<CConsoleMemAPI_orbix *>(component->consoleModel());
        workspace = new QMdiArea;
        workspace->resize(900, 700);
        workspace->show();
        server->setUserInterface(nullptr, workspace);
    }
    virtual ~EditorSession()
    {
        // The windows go before the plug-in whose code they run.
        delete workspace;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A test that released the component itself has cleared it.
        if (component) {
            component->MPDisconnect();
            component->Release();
        }
        host->Release();
    }
    EditorSession(const EditorSession &) = delete;
    EditorSession &operator=(const EditorSession &) = delete;

    // Every plug-in learns the class id of its first entry, as after the first menu build.
    void learnClassIds()
    {
        for (qsizetype i = 0; i < component->plugInList()->size(); ++i) {
            TAddOnDescriptor *descriptor = component->plugInList()->at(i);
            if (TAddOnEntry *entry = descriptor->addOn->getEntry(1, nullptr)) {
                descriptor->classId = entry->classId;
                descriptor->addOn->freeEntry(entry);
            }
        }
    }

    // The plug-in loaded from a file of that name; null when none is.
    TAddOnDescriptor *plugIn(const QString &fileName) const
    {
        for (qsizetype i = 0; i < component->plugInList()->size(); ++i) {
            TAddOnDescriptor *descriptor = component->plugInList()->at(i);
            if (QFileInfo(descriptor->library->fileName()).fileName() == fileName)
                return descriptor;
        }
        return nullptr;
    }

    CHostObject_orbix *host;
    CompIMPInitialise *component = nullptr;
    CUserInterfaceServer *server = nullptr;
    CConsoleMemAPI_orbix *model = nullptr;
    QPointer<QMdiArea> workspace;
    HRESULT connected = E_FAIL;
};

} // namespace TestLib
