#pragma once

#include <QObject>

class CompIMPInitialise;

// Carries the component through posted events and timers during its disposal; made for
// one pass, on the heap, and deleted later at the end of it.
class ObjectWrapper : public QObject
{
    Q_OBJECT

public:
    explicit ObjectWrapper(CompIMPInitialise *component);

public slots:
    // Another disposal pass, on the GUI thread.
    void doReleaseSelf();
    // The last pass: the component is deleted and its application-server use released.
    void doDiposeSelfAndFramework();

private:
    CompIMPInitialise *m_component;
};
