#pragma once

// One use of the application server for a test program whose QApplication exists already
// (QTEST_MAIN made it): the server only marshals calls onto the GUI thread. A member of
// the test object, made after the application and released before it goes.
#include <cappserver_orbix.h>

class AppServerUse
{
public:
    AppServerUse()
        : m_server(CAppServer_orbix::Instance())
    { }
    ~AppServerUse()
    {
        if (m_server)
            m_server->release();
    }
    AppServerUse(const AppServerUse &) = delete;
    AppServerUse &operator=(const AppServerUse &) = delete;

    bool isRunning() const { return m_server != nullptr; }

private:
    CAppServer_orbix *m_server;
};
