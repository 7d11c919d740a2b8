#pragma once

#include "appserver_global.h"

#include <QMainWindow>
#include <QPointer>
#include <QRecursiveMutex>

#include <cstdint>

class QKeyEvent;

// The editor's main window inside a window of the host. hostWindow names either a Qt
// widget of this process (the wrapper becomes its child) or a host window record of
// the platform (the wrapper sits in a frameless top-level "intermediate" window laid
// over the host window's content). Id 0 leaves it unhosted. GUI thread only.
class ORBIX_APPSERVER_EXPORT CForeignWindowWrapper_orbix : public QMainWindow
{
    Q_OBJECT

public:
    // position is relative to the host window's content; a null pointer counts as 0, 0.
    CForeignWindowWrapper_orbix(std::uintptr_t hostWindow, const QPoint *position, const QSize *size);
    ~CForeignWindowWrapper_orbix() override;

    // Moves the wrapper into another host window, or out of its host window for 0. The
    // same id again changes nothing. The last argument has no effect.
    void mySetParent(std::uintptr_t hostWindow, const QPoint *position, const QSize *size, bool);

    // Resizes the wrapper; an intermediate window keeps its place over the host window
    // and takes the new size.
    void resize(int width, int height);
    void resize(const QSize &size) { resize(size.width(), size.height()); }
    // Emits aboutToHide() first, every time.
    void hide();

    // The host window it sits in through an intermediate window; 0 otherwise.
    std::uintptr_t hostWindowId() const { return m_hostWindow; }
    QMainWindow *intermediateWindow() const { return m_intermediate; }

signals:
    void aboutToHide();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void leaveIntermediateWindow();

    std::uintptr_t m_hostWindow = 0;
    QPointer<QMainWindow> m_intermediate;
    QRecursiveMutex m_lock;
};
