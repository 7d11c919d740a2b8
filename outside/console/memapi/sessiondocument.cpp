#include "sessiondocument.h"

#include "consolememapi.h"
#include "sessiondocumentformat.h"

#include <ipromptprovider_orbix.h>
#include <wholefile.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QFileInfo>
#include <QThread>

#include <utility>

CSessionDocument_orbix::CSessionDocument_orbix(CConsoleMemAPI_orbix &model) : m_model(model)
{
    // The model may be made on the host's thread; the document's dialogs run on the GUI
    // thread.
    if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
    DSL_registerExtension(QStringLiteral(".ses"), QStringLiteral("Session "));
}

CSessionDocument_orbix::~CSessionDocument_orbix() = default;

QString CSessionDocument_orbix::DSL_messageCaption() const
{
    return QStringLiteral("ORBIX");
}

void CSessionDocument_orbix::DSL_newDocument()
{
    // The editor no longer shows what the console holds: offline until synchronised.
    m_model.resetToDefaults();
    m_dirty = false;
    m_bound = false;
    m_keepBeforeSaving.clear();
    // The next name asked for is the next "Untitled".
    m_documentName.clear();
}

HRESULT CSessionDocument_orbix::DSL_writeDocument(QDataStream &stream, int)
{
    // Saving over a file that was read in part: what only the file holds stays beside it.
    const QString &target = DSL_fileBeingSaved();
    if (!m_keepBeforeSaving.isEmpty() && !target.isEmpty() && QFileInfo(target) == QFileInfo(m_keepBeforeSaving)) {
        const QString backup = m_keepBeforeSaving + QStringLiteral(".bak");
        QString error;
        if (!NS_Utilities::copyFileWhole(m_keepBeforeSaving, backup, &error)) {
            NS_Utilities::promptProvider().message(
                nullptr, NS_Utilities::IPromptProvider_orbix::Critical, DSL_messageCaption(),
                QStringLiteral("Could not keep '%1' as '%2': %3").arg(m_keepBeforeSaving, backup, error));
            m_failureShown = true;
            return E_FAIL;
        }
        m_keepBeforeSaving.clear();
    }
    return m_model.writeDocument(stream);
}

HRESULT CSessionDocument_orbix::DSL_readDocument(QDataStream &stream, int)
{
    // Offline as after New. Read in part (without its windows) counts as read.
    const HRESULT result = m_model.readDocument(stream);
    m_readInPart = result == S_FALSE;
    m_keepBeforeSaving.clear();
    return SUCCEEDED(result) ? S_OK : result;
}

HRESULT CSessionDocument_orbix::DSL_loadTest(QDataStream &stream, int)
{
    quint32 magic = 0;
    const QDataStream::ByteOrder order = stream.byteOrder();
    stream.setByteOrder(QDataStream::BigEndian);
    stream >> magic;
    stream.setByteOrder(order);
    return stream.status() == QDataStream::Ok && magic == CSessionDocumentFormat_orbix::kMagic ? S_OK : E_FAIL;
}

void CSessionDocument_orbix::DSL_prepareLoad(int) {}

void CSessionDocument_orbix::DSL_setDocumentFile(const QString &path)
{
    if (std::exchange(m_readInPart, false)) {
        m_keepBeforeSaving = path;
        // Opened, but not all of it: the user is told before working on.
        NS_Utilities::promptProvider().message(
            nullptr, NS_Utilities::IPromptProvider_orbix::Warning, DSL_messageCaption(),
            QStringLiteral("'%1' was read in part: its settings were loaded, its window layout is damaged. The file "
                           "is kept as '%1.bak' before it is saved over.")
                .arg(path));
    }
    m_documentName = path;
    m_bound = true;
    m_dirty = false;
}

QString CSessionDocument_orbix::DSL_documentKind() const
{
    return QStringLiteral("Session");
}
