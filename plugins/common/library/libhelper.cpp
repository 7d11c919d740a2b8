#include "libhelper.h"

#include <guiduuid.h>
#include <iclientservices.h>

#include <QAbstractButton>

namespace NSLibraryCommon {

libHelper::libHelper(QObject *parent)
    : QObject(parent)
{ }

libHelper *libHelper::create(QObject *parent, IClientServices *services, QAbstractButton *libraryButton,
                             unsigned char page)
{
    auto *helper = new libHelper(parent);
    helper->m_services = services;
    helper->m_libraryButton = libraryButton;
    helper->m_page = page;
    if (libraryButton)
        connect(libraryButton, &QAbstractButton::clicked, helper, &libHelper::doLibrary);
    return helper;
}

void libHelper::doLibrary()
{
    const QPointer<libHelper> self(this);
    if (m_services) {
        const QUuid classId = uuidFromGuid(kLibraryWindowClassId);
        QWidget *window = nullptr;
        emit aboutToShowPage(this);
        // Without a plug-in that offers the library nothing opens; nothing to tell.
        m_services->openEditorWindow(&classId, m_page, &window, nullptr, true);
        // Opening may run the event loop, in which the window and its helper can go.
        if (!self)
            return;
    }
    // Drawn released after the click, whatever happened.
    if (m_libraryButton)
        m_libraryButton->setDown(false);
}

} // namespace NSLibraryCommon
