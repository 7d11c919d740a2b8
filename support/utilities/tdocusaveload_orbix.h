#pragma once

#include "utilities_global.h"

#include <hresult.h>

#include <QString>
#include <QStringList>

#include <atomic>

class QDataStream;
class QFile;
class QVariant;
class QWidget;

namespace NS_Utilities {

// The New, Open, Save and Save As behaviour of a document: its name, file extensions
// and filters, working folder, file dialogs, questions and messages. The document class
// derives from QObject and from this, and supplies the content (the pure functions).
// Results: S_OK, E_ABORT when the user cancelled (no message follows), E_FAIL when a
// file could not be opened, written or replaced (a message was shown, and
// DSL_failureShown() says so), or the document class's own result from writing or
// reading. A save makes the document in memory and writes the file in one go. Every
// call runs on the GUI thread; every dialog goes through promptProvider().
class ORBIX_UTILITIES_EXPORT TDocuSaveLoad_orbix
{
public:
    TDocuSaveLoad_orbix();
    virtual ~TDocuSaveLoad_orbix();

    // Caption of the messages when no parent window gives one.
    virtual QString DSL_messageCaption() const = 0;
    virtual void DSL_newDocument() = 0;
    virtual HRESULT DSL_save(QWidget *parent, int flags);
    // Opens the file read-only (and leaves it open); E_FAIL after a message otherwise.
    virtual HRESULT DSL_okToLoad(QWidget *parent, int flags, QFile &file);
    virtual HRESULT DSL_load(QWidget *parent, int flags);
    virtual HRESULT DSL_saveAs(QWidget *parent, int flags);
    virtual bool DSL_documentDirty() const;
    virtual bool DSL_documentBound() const;
    virtual HRESULT DSL_writeDocument(QDataStream &stream, int extensionIndex) = 0;
    virtual HRESULT DSL_readDocument(QDataStream &stream, int extensionIndex) = 0;
    // 0 when the stream holds this document's kind of data; accepts everything here.
    virtual HRESULT DSL_loadTest(QDataStream &stream, int extensionIndex);
    virtual void DSL_prepareLoad(int extensionIndex) = 0;
    // After a successful write or read. To let Save reuse the file it must leave the
    // document name equal to path and the bound flag set.
    virtual void DSL_setDocumentFile(const QString &path) = 0;
    // A short name of the kind of document for captions; none here.
    virtual QString DSL_documentKind() const;

    // Extensions are given with their dot (".ses"); the first is the default.
    void DSL_registerExtension(const QString &extension, const QString &description);
    QString DSL_defaultExt() const;
    void DSL_replaceExtension(int index, const QString &extension);
    // Replaces a typed extension by the one the filter names (the default when the filter
    // is null or names none) and returns that extension's index.
    int DSL_appendExt(QString &fileName, const QString &filter) const;
    // The file dialogs' filter text: "Description ( *.ext)" entries joined by ";;".
    QString DSL_prompt() const;
    static void DSL_pathLastCharacterSlash(QString &path);
    void DSL_setWorkingDirectry(const QString &path);
    QString DSL_getWorkingDirectry();
    // The user's Documents folder, else the home folder.
    static QString DSL_defaultWorkingDirectory();
    // The file path once bound; "Untitled <n>" before.
    QString DSL_documentName() const;
    static int DSL_getFilenameByteSize(const QString &name);
    // Asks to save a dirty document. 0 to go on, E_ABORT when cancelled.
    HRESULT DSL_discardCurrentDocument(QWidget *parent, int flags);
    // format: ";"-separated fields; the fourth is the kind, the second the version.
    static bool DSL_checkFileFormat(const QString &kind, const QVariant &format);
    static bool DSL_checkFileFormat(const float &version, const QVariant &format);

    // The last Save, Save As, Open or question ended in a failure that a message has
    // already told the user about (this class's or the document class's): the caller
    // adds none of its own.
    bool DSL_failureShown() const { return m_failureShown; }

    // Set and cleared by the editor as well (connecting, saving the session stream), and
    // read on the host's thread.
    std::atomic<bool> m_dirty{false};

protected:
    bool m_bound = false;
    mutable QString m_documentName;
    QString m_selectedFilter;
    // Kept for the document class; nothing here reads them.
    QString m_documentText1;
    QString m_documentText2;
    QStringList m_extensions;
    QStringList m_extensionDescriptions;
    mutable int m_untitledCounter = 1;
    QString m_workingFolder;
    // Set by the document class when it has shown a failure's message itself.
    bool m_failureShown = false;

    // While DSL_writeDocument runs: the file that its content will replace. The stream
    // is in memory; the file is written once the content is complete.
    const QString &DSL_fileBeingSaved() const { return m_fileBeingSaved; }

private:
    void showFailure(QWidget *parent, const QString &text);

    QString m_fileBeingSaved;

    QString messageCaption(QWidget *parent, const QString &fallback) const;
    QWidget *messageParent(QWidget *parent);
    static QWidget *dialogParent(QWidget *parent);
};

} // namespace NS_Utilities
