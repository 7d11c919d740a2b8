#pragma once

// A session document that does nothing but carry its dirty flag: what the editor finds
// behind a console model's document object.
#include <tdocusaveload_orbix.h>

#include <QObject>

namespace TestLib {

class SessionDocumentDouble : public QObject, public NS_Utilities::TDocuSaveLoad_orbix
{
public:
    QString DSL_messageCaption() const override { return QString(); }
    void DSL_newDocument() override { }
    HRESULT DSL_writeDocument(QDataStream &, int) override { return S_OK; }
    HRESULT DSL_readDocument(QDataStream &, int) override { return S_OK; }
    void DSL_prepareLoad(int) override { }
    void DSL_setDocumentFile(const QString &) override { }
};

} // namespace TestLib
