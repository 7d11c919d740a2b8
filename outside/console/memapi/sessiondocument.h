#pragma once

#include "memapi_global.h"

#include <tdocusaveload_orbix.h>

#include <QObject>

class CConsoleMemAPI_orbix;

// The session document: the console model's memory as a file, with the New, Open, Save
// and Save As behaviour of the document mix-in. Its content is the model's document
// stream (CSessionDocumentFormat_orbix).
class ORBIX_MEMAPI_EXPORT CSessionDocument_orbix : public QObject, public NS_Utilities::TDocuSaveLoad_orbix
{
    Q_OBJECT

public:
    explicit CSessionDocument_orbix(CConsoleMemAPI_orbix &model);
    ~CSessionDocument_orbix() override;

    QString DSL_messageCaption() const override;
    void DSL_newDocument() override;
    HRESULT DSL_writeDocument(QDataStream &stream, int extensionIndex) override;
    HRESULT DSL_readDocument(QDataStream &stream, int extensionIndex) override;
    // Only files that start like a session document.
    HRESULT DSL_loadTest(QDataStream &stream, int extensionIndex) override;
    void DSL_prepareLoad(int extensionIndex) override;
    void DSL_setDocumentFile(const QString &path) override;
    QString DSL_documentKind() const override;

private:
    CConsoleMemAPI_orbix &m_model;
    // The last read had the settings only, not the windows; the file it came from, which
    // is kept as FILE.bak before the first save over it.
    bool m_readInPart = false;
    QString m_keepBeforeSaving;
};
