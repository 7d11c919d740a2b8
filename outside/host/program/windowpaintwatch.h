#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

// Sees a paint of any widget of one window from the moment it is made: the host script's
// expect-paint, and the start-up benchmark's floor waiting for its window the same way.
class CWindowPaintWatch_orbix final : public QObject
{
public:
    explicit CWindowPaintWatch_orbix(QWidget *window)
        : m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CWindowPaintWatch_orbix() override { QCoreApplication::instance()->removeEventFilter(this); }
    CWindowPaintWatch_orbix(const CWindowPaintWatch_orbix &) = delete;
    CWindowPaintWatch_orbix &operator=(const CWindowPaintWatch_orbix &) = delete;

    // Also once the window is gone: nothing is left to wait for.
    bool painted() const { return m_painted || !m_window; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType()
            && static_cast<QWidget *>(object)->window() == m_window)
            m_painted = true;
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_painted = false;
};
