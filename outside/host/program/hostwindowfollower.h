#pragma once

#include <hostwindows.h>

#include <QObject>

class IPropertyPage;
class QWidget;

// The host window as a person resizes and moves it: its content bounds follow the window
// on the screen, and the editor's page gets each new size through IPropertyPage::Move,
// so that the page and its workspace fill the window.
class CHostWindowFollower_orbix final : public QObject
{
public:
    CHostWindowFollower_orbix(QWidget *window, NS_Platform::WindowRef hostWindow, IPropertyPage *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    NS_Platform::WindowRef m_hostWindow;
    IPropertyPage *m_page;
};
