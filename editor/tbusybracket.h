#pragma once

#include "cuserinterfaceserver.h"

#include <imemapi.h>

#include <QPointer>

#include <utility>

// The model's busy bracket around one piece of work: opened at once when asked for,
// closed exactly once, by close() or at the latest when the work ends, and only on the
// model it was opened on: events processed meanwhile may have taken the component away.
class TBusyBracket
{
public:
    TBusyBracket(CUserInterfaceServer *server, bool open)
        : m_server(server)
        , m_model(open && server ? server->consoleModel() : nullptr)
    {
        if (m_model)
            m_model->setBusy(true);
    }
    ~TBusyBracket() { close(); }
    void close()
    {
        IMemAPI *model = std::exchange(m_model, nullptr);
        if (model && m_server && m_server->consoleModel() == model)
            model->setBusy(false);
    }

    TBusyBracket(const TBusyBracket &) = delete;
    TBusyBracket &operator=(const TBusyBracket &) = delete;

private:
    QPointer<CUserInterfaceServer> m_server;
    IMemAPI *m_model;
};

// Marks the server as in use for the length of one of its operations that may run events;
// a deletion asked for meanwhile waits for the outermost one to end.
class TServerUse
{
public:
    explicit TServerUse(CUserInterfaceServer *server)
        : m_server(server)
    {
        ++server->m_uses;
    }
    ~TServerUse()
    {
        CUserInterfaceServer *server = m_server;
        if (server && --server->m_uses == 0 && server->m_deletionPending)
            server->deleteLater();
    }

    TServerUse(const TServerUse &) = delete;
    TServerUse &operator=(const TServerUse &) = delete;

private:
    QPointer<CUserInterfaceServer> m_server;
    // The component stays while the operation runs events.
    TNestedEventsScope_orbix m_running;
};
