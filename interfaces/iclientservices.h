#pragma once

#include "hresult.h"

class CompIMPInitialise;
class IGenericEditorPluginInterface_orbix;
class QDataStream;
class QMenu;
class QPoint;
class QRect;
class QString;
class QUuid;
class QWidget;

// The editor's services for the plug-ins and the console model: workspace, finding,
// opening, re-parenting and closing editor windows, menus, help documents, layout streams,
// objects by class id. Plug-ins keep the pointer that initialise gives them; it is not
// counted and never freed by its users. Built apart from the plug-ins: the operation order
// is fixed. A class id is a QUuid (the native layout), compared bytewise. Out pointers may
// be null; the operation then answers E_FAIL.
class IClientServices
{
public:
    // *out = the workspace of editor windows, or null before the first activation.
    virtual HRESULT getWorkspace(QWidget **out) = 0;
    // The folder that holds the plug-in file of addOn; E_FAIL for one that is not loaded.
    virtual HRESULT getAddOnFolder(IGenericEditorPluginInterface_orbix *addOn, QString *path) = 0;
    // The first loaded plug-in whose entries carry classId, without a reference. Class ids
    // are learnt by the first menu build.
    virtual HRESULT findAddOn(const QUuid *classId, IGenericEditorPluginInterface_orbix **out) = 0;
    // The open window of classId and windowId (1 or more); S_OK with *out null when none.
    virtual HRESULT findEditorWindow(const QUuid *classId, int windowId, QWidget **out) = 0;
    // Moves an editor window into parent (another window's page) or, with a null parent,
    // out of it again.
    virtual HRESULT reparentEditorWindow(QWidget *window, QWidget *parent, const QPoint &pos, bool show) = 0;
    // Opens or activates entryIndex (1-based) of every plug-in with classId, as the menus
    // do; the null id opens every plug-in's open-with-all entries. geometry may be null.
    virtual HRESULT openEditorWindow(const QUuid *classId, int entryIndex, QWidget **out, const QRect *geometry,
                                     bool show) = 0;
    // Closes window, or every window when it is null; E_FAIL off the GUI thread.
    virtual HRESULT closeEditorWindow(QWidget *window) = 0;
    virtual HRESULT reopenEditorWindows(bool fromMemory) = 0;
    virtual HRESULT getMenu(const QString &title, QMenu **out) = 0;
    virtual HRESULT getMenuById(int id, QMenu **out) = 0;
    virtual HRESULT getActiveEditorWindow(QWidget **out) = 0;
    // Every MIDI port proxy reads its port information again.
    virtual HRESULT refreshPortInformation() = 0;
    // Closes the top-level window that holds the workspace.
    virtual HRESULT closeEditorFrame() = 0;
    // Opens "<name>.pdf" of the editor's bundle in the desktop's viewer.
    virtual HRESULT showHelpDocument(const QString &name) = 0;
    virtual HRESULT saveWindowLayout(QDataStream &stream) = 0;
    virtual HRESULT loadWindowLayout(QDataStream &stream) = 0;
    // The owning component; not counted.
    virtual CompIMPInitialise *getComponent() = 0;
    // The first non-null object that a loaded plug-in makes for classId, in load order.
    virtual void *createObject(const QUuid *classId) = 0;

protected:
    ~IClientServices() = default;
};
