#pragma once

// A console model that does nothing, for tests that only need a model to hand over. It
// records which receivers were told to stop. Every operation of IMemAPI gets a harmless
// body here, so tests derive from this one double and override only what they watch.

#include <imemapi.h>

#include <QList>

namespace TestLib {

class FakeMemAPI : public IMemAPI
{
public:
    void stopDelivery(QObject *receiver) override { stoppedReceivers.append(receiver); }

    QList<QObject *> stoppedReceivers;
};

} // namespace TestLib
