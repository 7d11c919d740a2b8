#pragma once

#include <QObject>

#include <mutex>

// The one receiver of marshalled events, on the GUI thread. Runs the event's callback
// and swallows every other event.
class CMarshallDispatcher : public QObject
{
public:
    explicit CMarshallDispatcher(std::mutex &postMutex);
    bool event(QEvent *event) override;

private:
    std::mutex &m_postMutex;
};
