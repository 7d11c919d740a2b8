/*
 * Drives disposal through two slots: one lets pending events run and then calls dispose(), the
 * other calls disposeSelf(); both end by posting the wrapper's own deletion.
 */
#include "objectwrapper.h"

#include "compimpinitialise.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

ObjectWrapper::ObjectWrapper(CompIMPInitialise *component)
    : m_component(component)
{
    // Made on any thread; its passes and its deletion belong to the GUI thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

void ObjectWrapper::doReleaseSelf()
{
    if (QCoreApplication::instance() && QAbstractEventDispatcher::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (m_component)
        m_component->dispose();
    deleteLater();
}

void ObjectWrapper::doDiposeSelfAndFramework()
{
    if (CompIMPInitialise *component = m_component) {
        // Cleared before the call, so a slot re-entered during disposeSelf() finds null, not a
        // component being deleted.
        m_component = nullptr;
        component->disposeSelf();
    }
    deleteLater();
}
