/*
 * Turns a left click on a label into an editor window for the channel its proxy is bound to. The
 * object watches the label as an event filter, and a fitting mouse release calls open. There the
 * channel selection is written to the model before the client services are asked for the window,
 * since the editor shows the selected channel.
 */
#include "editoropener_orbix.h"

#include "chotspotlabel_orbix.h"

#include <consolecatalogue.h>
#include <guiduuid.h>
#include <iclientservices.h>
#include <imemapi.h>
#include <tmemproxy.h>

#include <QMouseEvent>
#include <QWidget>

EditorOpener_orbix::EditorOpener_orbix(QWidget *label, TMemProxy_orbix *proxy, const V_GUID_orbix &classId, int entry,
                                       int button, int)
    : QObject(label)
    , m_label(label)
    , m_proxy(proxy)
    , m_classId(classId)
    , m_entry(entry)
    , m_button(button)
{
    if (label)
        label->installEventFilter(this);
}

bool EditorOpener_orbix::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_label || event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint at = mouse->position().toPoint();
    const auto *hotspot = qobject_cast<CHotspotLabel_orbix *>(m_label);
    const bool inside = hotspot ? hotspot->inHotSpot(at) : m_label->rect().contains(at);
    const bool control = mouse->modifiers().testFlag(Qt::ControlModifier);
    // Only Control is compared: with m_button 0 a Ctrl+click does nothing, with 0x200 a plain
    // click does nothing.
    if (mouse->button() == Qt::LeftButton && inside && control == (m_button == kControlButton))
        open();
    // False passes the release on, so the label still handles it.
    return false;
}

int EditorOpener_orbix::open()
{
    IMemAPI *model = m_proxy ? m_proxy->memAPI() : nullptr;
    IClientServices *services = model ? model->clientServices() : nullptr;
    if (!services)
        return E_FAIL;
    // The editor opens on the selected channel: this one.
    const CConsoleCatalogue_orbix &catalogue = CConsoleCatalogue_orbix::instance();
    // If the catalogue lacks the block or the parameter, the selection is skipped and the window
    // is still asked for.
    if (const TCatalogueBlock *block = catalogue.block(u"kBackupKeySelect")) {
        if (const TCatalogueParameter *selected = CConsoleCatalogue_orbix::parameter(*block, u"kKeySelectSelCh"))
            model->setValue(block->moduleId, selected->number, 0, m_proxy->elementIndex(), IMemAPI::editToken(0), 1);
    }
    const QUuid classId = uuidFromGuid(m_classId);
    return services->openEditorWindow(&classId, m_entry, nullptr, nullptr, true);
}
