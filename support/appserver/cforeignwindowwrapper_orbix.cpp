#include "cforeignwindowwrapper_orbix.h"

#include <hostwindows.h>

#include <QKeyEvent>
#include <QMutexLocker>

namespace {

// The top-left of the host window's content on the screen; (0, 0) for an id that
// names no host window.
QPoint hostContentOrigin(std::uintptr_t hostWindow)
{
    NS_Platform::Rect bounds;
    if (NS_Platform::GetWindowBounds(NS_Platform::HostWindowFromId(hostWindow), NS_Platform::kWindowContentRgn, &bounds)
        != NS_Platform::noErr)
        return {};
    return {bounds.left, bounds.top};
}

} // namespace

CForeignWindowWrapper_orbix::CForeignWindowWrapper_orbix(std::uintptr_t hostWindow, const QPoint *position,
                                                         const QSize *size)
    : QMainWindow(nullptr, Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StaticContents);
    QMutexLocker lock(&m_lock);
    // No menu of the dock areas.
    setContextMenuPolicy(Qt::NoContextMenu);
    mySetParent(hostWindow, position, size, true);
    setAcceptDrops(false);
    setAcceptDrops(true);
}

CForeignWindowWrapper_orbix::~CForeignWindowWrapper_orbix()
{
    // Callers detach the wrapper first. When they did not, the intermediate window goes
    // later: it may be the parent that is deleting this wrapper right now.
    if (m_intermediate)
        m_intermediate->deleteLater();
}

void CForeignWindowWrapper_orbix::leaveIntermediateWindow()
{
    QMainWindow *intermediate = m_intermediate;
    m_intermediate = nullptr;
    if (!intermediate)
        return;
    // Out first: deleting the old intermediate window must not take the wrapper along.
    if (parentWidget() == intermediate) {
        setParent(nullptr, windowFlags() | Qt::Window);
        move(0, 0);
    }
    delete intermediate;
}

void CForeignWindowWrapper_orbix::mySetParent(std::uintptr_t hostWindow, const QPoint *position, const QSize *size,
                                              bool)
{
    QMutexLocker lock(&m_lock);
    const QPoint at = position ? *position : QPoint();
    const QSize extent = size ? *size : QSize(0, 0);
    if (hostWindow == m_hostWindow)
        return;

    QWidget *qtParent = hostWindow ? QWidget::find(WId(hostWindow)) : nullptr;
    if (qtParent && qtParent != this) {
        m_hostWindow = 0;
        // An emptied intermediate window would be left on the screen; it goes.
        leaveIntermediateWindow();
        setParent(qtParent, Qt::Widget);
        move(0, 0);
        return;
    }

    m_hostWindow = hostWindow;
    if (hostWindow) {
        leaveIntermediateWindow();
        // A window of its own on the desktop, which a person moves, resizes and closes.
        auto *intermediate = new QMainWindow(nullptr, Qt::Window);
        m_intermediate = intermediate;
        const QPoint origin = hostContentOrigin(hostWindow);
        intermediate->setGeometry(origin.x(), origin.y(), extent.width(), extent.height());
        setParent(intermediate, Qt::Widget);
        move(0, 0);
        show();
        intermediate->show();
        setGeometry(at.x(), at.y(), extent.width(), extent.height());
        raise();
    } else {
        // Out of the host window: the wrapper is left hidden, without parent.
        leaveIntermediateWindow();
    }
}

void CForeignWindowWrapper_orbix::resize(int width, int height)
{
    if (m_intermediate) {
        NS_Platform::Rect bounds;
        const bool known = NS_Platform::GetWindowBounds(NS_Platform::HostWindowFromId(m_hostWindow),
                                                        NS_Platform::kWindowContentRgn, &bounds)
            == NS_Platform::noErr;
        const QPoint origin = known ? QPoint(bounds.left, bounds.top) : m_intermediate->pos();
        m_intermediate->setGeometry(origin.x(), origin.y(), width, height);
    }
    QWidget::resize(width, height);
}

void CForeignWindowWrapper_orbix::hide()
{
    emit aboutToHide();
    QMainWindow::hide();
}

void CForeignWindowWrapper_orbix::keyPressEvent(QKeyEvent *event)
{
    if (event)
        event->ignore();
}
