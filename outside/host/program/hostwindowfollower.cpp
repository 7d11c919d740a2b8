/*
 * Watches the window through an event filter and copies its geometry to the host window after
 * moves and resizes, passing new sizes on to the page. The three pointers are kept, not owned.
 */
#include "hostwindowfollower.h"

#include <ipropertypage.h>

#include <QEvent>
#include <QWidget>

CHostWindowFollower_orbix::CHostWindowFollower_orbix(QWidget *window, NS_Platform::WindowRef hostWindow,
                                                     IPropertyPage *page)
    : m_window(window)
    , m_hostWindow(hostWindow)
    , m_page(page)
{
    window->installEventFilter(this);
}

bool CHostWindowFollower_orbix::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || (event->type() != QEvent::Resize && event->type() != QEvent::Move))
        return false;
    // QRect's bottom and right are inclusive, hence the + 1 below: top 40 with height 716 gives
    // bottom 755, edge 756.
    const QRect content = m_window->geometry();
    if (content.isEmpty())
        return false;
    // The page reads the bounds when it resizes: they are current first.
    NS_Platform::SetWindowBounds(m_hostWindow, NS_Platform::kWindowContentRgn,
                                 {content.top(), content.left(), content.bottom() + 1, content.right() + 1});
    if (event->type() == QEvent::Resize) {
        const RECT page{0, 0, content.width(), content.height()};
        m_page->Move(&page);
    }
    return false;
}
