#pragma once

// What tests of the editor's windows read off the fixture plug-ins' windows.
#include <guid.h>
#include <ieditorextensions_orbix.h>

#include <QMdiSubWindow>
#include <QUuid>
#include <QVariant>

#include <cstring>

namespace TestLib {

// A class id in textual byte order as the QUuid the editor compares.
inline QUuid quuidOf(const V_GUID_orbix &textual)
{
    const V_GUID_orbix native = swapGuidByteOrder(textual);
    QUuid id;
    std::memcpy(static_cast<void *>(&id), native.bytes, sizeof native.bytes);
    return id;
}

// The page a fixture window shows (0-based), through its window interface; -1 for none.
inline int pageOf(QWidget *window)
{
    auto *extensions = dynamic_cast<IEditorExtensions_orbix *>(window);
    QVariant page;
    if (!extensions || extensions->savePrivateData(&page) != S_OK)
        return -1;
    return page.toInt();
}

// The window's frame in the workspace, or null.
inline QMdiSubWindow *frameOf(QWidget *window)
{
    return window ? qobject_cast<QMdiSubWindow *>(window->parentWidget()) : nullptr;
}

} // namespace TestLib
