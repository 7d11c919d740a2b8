/*
 * Runs the save, load and discard sequences of a document and leaves its content to the document
 * class's virtual functions. A save settles the name, has the content written into memory and
 * hands the bytes to a whole-file writer. A load first deals with unsaved changes, then has a file
 * chosen, tests it and reads it from the start. Both share the dirty and bound flags, and they
 * update the selected filter and the working folder only on S_OK. The bound flag decides whether a
 * save asks for a name, so Save As works by clearing it first.
 */
#include "tdocusaveload_orbix.h"
#include "nsutilities.h"
#include "ipromptprovider_orbix.h"
#include "wholefile.h"
#include "tmodaldialogobserver_orbix.h"

#include <folders.h>

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace NS_Utilities {

namespace {

// Saving, testing and loading all set this version, so the encoding of Qt types in the files does
// not change with the Qt in use.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;

// Empty fields are dropped before counting, so "a;;b" has two fields and b is the second.
QStringList formatFields(const QVariant &format)
{
    return format.toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace

TDocuSaveLoad_orbix::TDocuSaveLoad_orbix() = default;
TDocuSaveLoad_orbix::~TDocuSaveLoad_orbix() = default;

bool TDocuSaveLoad_orbix::DSL_documentDirty() const
{
    return m_dirty;
}

bool TDocuSaveLoad_orbix::DSL_documentBound() const
{
    return m_bound;
}

HRESULT TDocuSaveLoad_orbix::DSL_loadTest(QDataStream &, int)
{
    return S_OK;
}

QString TDocuSaveLoad_orbix::DSL_documentKind() const
{
    return QString();
}

// The two lists run in parallel: DSL_prompt() takes the description at the extension's index, so
// both must grow together.
void TDocuSaveLoad_orbix::DSL_registerExtension(const QString &extension, const QString &description)
{
    m_extensions.append(extension);
    m_extensionDescriptions.append(description);
}

QString TDocuSaveLoad_orbix::DSL_defaultExt() const
{
    return m_extensions.isEmpty() ? QString() : m_extensions.first();
}

void TDocuSaveLoad_orbix::DSL_replaceExtension(int index, const QString &extension)
{
    if (index >= 0 && index < m_extensions.size())
        m_extensions[index] = extension;
}

// The first registered extension found anywhere in the filter wins, whatever its case. With ".txt"
// and ".ses" registered, "/d/a.old" and the filter "Session ( *.ses)" give "/d/a.ses" and 1; a
// null filter gives "/d/a.txt" and 0.
int TDocuSaveLoad_orbix::DSL_appendExt(QString &fileName, const QString &filter) const
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder: "/d.x/a" keeps its whole path.
    if (dot >= 0 && dot > fileName.lastIndexOf(QLatin1Char('/')))
        fileName.truncate(dot);
    if (!filter.isNull()) {
        for (int i = 0; i < m_extensions.size(); ++i) {
            if (filter.contains(m_extensions.at(i), Qt::CaseInsensitive)) {
                fileName += m_extensions.at(i);
                return i;
            }
        }
    }
    fileName += DSL_defaultExt();
    return 0;
}

QString TDocuSaveLoad_orbix::DSL_prompt() const
{
    QStringList entries;
    for (int i = 0; i < m_extensions.size(); ++i)
        entries.append(m_extensionDescriptions.at(i) + QLatin1String("( *") + m_extensions.at(i) + QLatin1Char(')'));
    return entries.join(QLatin1String(";;"));
}

void TDocuSaveLoad_orbix::DSL_pathLastCharacterSlash(QString &path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
}

// Takes a folder or a file in it: "/d/a.ses" gives "/d/". A relative path or a missing folder
// clears the setting, and the next DSL_getWorkingDirectry() then falls back to the default.
void TDocuSaveLoad_orbix::DSL_setWorkingDirectry(const QString &path)
{
    if (QDir::isRelativePath(path)) {
        m_workingFolder = QString();
        return;
    }
    const QFileInfo info(path);
    QString folder = info.isDir() ? path : info.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        m_workingFolder = QString();
        return;
    }
    DSL_pathLastCharacterSlash(folder);
    m_workingFolder = folder;
}

QString TDocuSaveLoad_orbix::DSL_getWorkingDirectry()
{
    // Checked at each call, because the folder may have gone since it was set. The fallback is
    // stored and replaces the old setting.
    if (m_workingFolder.isEmpty() || QDir::isRelativePath(m_workingFolder) || !QFileInfo(m_workingFolder).isDir()) {
        m_workingFolder = DSL_defaultWorkingDirectory();
        DSL_pathLastCharacterSlash(m_workingFolder);
    }
    return m_workingFolder;
}

QString TDocuSaveLoad_orbix::DSL_defaultWorkingDirectory()
{
    std::string documents;
    if (NS_Platform::FSFindFolder(NS_Platform::kUserDomain, NS_Platform::kDocumentsFolderType, false, &documents)
        == NS_Platform::noErr)
        return QString::fromStdString(documents);
    return QDir::homePath();
}

QString TDocuSaveLoad_orbix::DSL_documentName() const
{
    // The made-up name is kept, so repeated calls return the same one; the counter moves on only
    // when the name is empty again.
    if (m_documentName.isEmpty())
        m_documentName = QStringLiteral("Untitled %1").arg(m_untitledCounter++);
    return m_documentName;
}

// Counts bytes in the local encoding, not characters: in UTF-8, "é.ses" has five characters but
// six bytes.
int TDocuSaveLoad_orbix::DSL_getFilenameByteSize(const QString &name)
{
    return name.isEmpty() ? 0 : int(name.toLocal8Bit().size());
}

bool TDocuSaveLoad_orbix::DSL_checkFileFormat(const QString &kind, const QVariant &format)
{
    const QStringList fields = formatFields(format);
    return fields.size() >= 4 && fields.at(3) == kind;
}

// Only the whole part counts: version 2.1 matches "x;2.7;y;kind", since both round down to 2, but
// not "x;3.0;y;kind".
bool TDocuSaveLoad_orbix::DSL_checkFileFormat(const float &version, const QVariant &format)
{
    const QStringList fields = formatFields(format);
    if (fields.size() < 4)
        return false;
    // A version field that is not a number reads as 0.
    return std::floor(version) == std::floor(fields.at(1).toFloat());
}

// A parent whose window has no title gives the kind alone; the fallback is used only without a
// parent.
QString TDocuSaveLoad_orbix::messageCaption(QWidget *parent, const QString &fallback) const
{
    const QString kind = DSL_documentKind();
    const QString base = parent ? parent->window()->windowTitle() : fallback;
    if (base.isEmpty())
        return kind;
    return kind.isEmpty() ? base : base + QStringLiteral(" - %1").arg(kind);
}

// The document class may itself be a widget; the cast finds that out at run time and gives null
// when it is not.
QWidget *TDocuSaveLoad_orbix::messageParent(QWidget *parent)
{
    return parent ? parent : dynamic_cast<QWidget *>(this);
}

// The parent's window is activated in either case, but only a modal parent is passed on to the
// file dialog.
QWidget *TDocuSaveLoad_orbix::dialogParent(QWidget *parent)
{
    if (!parent)
        return nullptr;
    parent->activateWindow();
    return parent->isModal() ? parent : nullptr;
}

void TDocuSaveLoad_orbix::showFailure(QWidget *parent, const QString &text)
{
    promptProvider().message(parent, IPromptProvider_orbix::Critical, messageCaption(parent, DSL_messageCaption()),
                             text);
    m_failureShown = true;
}

HRESULT TDocuSaveLoad_orbix::DSL_save(QWidget *parent, int)
{
    m_failureShown = false;
    parent = messageParent(parent);
    IPromptProvider_orbix &prompts = promptProvider();
    QString name = DSL_documentName();
    QString filter = m_selectedFilter;

    if (!m_bound) {
        // Only the last part of the document's name is suggested, placed in the working folder.
        QString answer = prompts.saveFileName(dialogParent(parent), QStringLiteral("Choose a filename to save under"),
                                              DSL_getWorkingDirectry() + QFileInfo(name).fileName(), DSL_prompt(),
                                              &filter);
        if (answer.isEmpty())
            return E_ABORT;
        // The extension goes on before the check for an existing file, so that the question is
        // about the name with its extension.
        DSL_appendExt(answer, filter);
        // A folder of that name is no file to overwrite: opening it below says so.
        if (QFileInfo::exists(answer) && !QFileInfo(answer).isDir()) {
            // The old file stays until the new one is completely written.
            const int choice = prompts.message(
                parent, IPromptProvider_orbix::Question,
                messageCaption(parent, QStringLiteral("Overwrite File?")),
                QStringLiteral("A file called %1 already exists. Do you want to overwrite it?").arg(answer),
                {QStringLiteral("&Yes"), QStringLiteral("&No")}, 0, 1);
            if (choice != 0)
                return E_ABORT;
        }
        name = answer;
    }

    // A document opened from a file of another extension is saved back into that file.
    QString registered = name;
    // The content writer needs the index for a bound document too, where it follows from the last
    // selected filter and the changed copy of the name is dropped.
    const int extensionIndex = DSL_appendExt(registered, filter);
    if (!m_bound)
        name = registered;
    // Written beside the old file and put in its place only when complete: a failed save
    // leaves the old file as it was.
    TWholeFileWriter_orbix file(name);
    // Opened before the content is made, so a place that cannot be written is reported without
    // running DSL_writeDocument(). This return leaves the dirty and bound flags as they were.
    if (!file.open()) {
        showFailure(parent, QStringLiteral("Could not open '%1' for writing: %2").arg(name, file.errorText()));
        return E_FAIL;
    }
    // Made in memory and written in one go, not a system call for every value.
    QByteArray content;
    HRESULT result;
    {
        // The block ends the stream and the buffer before commit() takes the bytes they wrote into
        // content.
        QBuffer buffer(&content);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        stream.setVersion(kStreamVersion);
        m_fileBeingSaved = name;
        result = DSL_writeDocument(stream, extensionIndex);
        m_fileBeingSaved.clear();
    }
    // With any result but S_OK nothing is committed, and the writer's destructor removes the
    // temporary file.
    if (result == S_OK && !file.commit(content)) {
        if (file.failedStep() == TWholeFileWriter_orbix::Writing)
            showFailure(parent, QStringLiteral("Could not write '%1': %2").arg(name, file.errorText()));
        else
            showFailure(parent, QStringLiteral("Document \"%1\" not saved.").arg(name));
        result = E_FAIL;
    }

    if (result == S_OK) {
        DSL_setDocumentFile(name);
        m_selectedFilter = filter;
        DSL_setWorkingDirectry(name);
    } else {
        // The document counts as unsaved and without a file, so the next save asks for a name.
        m_dirty = true;
        m_bound = false;
    }
    return result;
}

// A negative result, such as a cancelled dialog, restores the binding, so a later plain save still
// goes to the old file.
HRESULT TDocuSaveLoad_orbix::DSL_saveAs(QWidget *parent, int flags)
{
    const bool wasBound = m_bound;
    m_bound = false;
    const HRESULT result = DSL_save(parent, flags);
    if (result < 0)
        m_bound = wasBound;
    return result;
}

HRESULT TDocuSaveLoad_orbix::DSL_discardCurrentDocument(QWidget *parent, int)
{
    m_failureShown = false;
    if (!cancelPopupWidgets())
        return E_ABORT;
    if (!DSL_documentDirty())
        return S_OK;
    parent = messageParent(parent);
    const int choice = promptProvider().message(
        parent, IPromptProvider_orbix::Question, messageCaption(parent, QStringLiteral("Save Changes...")),
        QStringLiteral("Save changes to ") + DSL_documentName() + QLatin1Char('?'),
        {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("&Cancel")}, 0, 2);
    switch (choice) {
    case 0:
        // The save's result is passed on: a cancelled or failed save also stops the load that
        // asked.
        return DSL_save(parent, 0);
    case 1:
        m_dirty = false;
        m_bound = false;
        return S_OK;
    case 2:
        return E_ABORT;
    default:
        return S_OK;
    }
}

HRESULT TDocuSaveLoad_orbix::DSL_okToLoad(QWidget *parent, int, QFile &file)
{
    // Only a file is read: a named pipe or a device would never end, or never start.
    QString error;
    if (openRegularFile(file, &error))
        return S_OK;
    showFailure(parent, QStringLiteral("Could not open '%1' for reading: %2").arg(file.fileName(), error));
    return E_FAIL;
}

HRESULT TDocuSaveLoad_orbix::DSL_load(QWidget *parent, int flags)
{
    m_failureShown = false;
    parent = messageParent(parent);
    // Remembered before the question, because answering No clears the flag although the load may
    // still be cancelled.
    const bool wasDirty = DSL_documentDirty();
    HRESULT result = DSL_discardCurrentDocument(parent, flags);
    if (result != S_OK)
        return result;

    QString filter;
    QString answer = promptProvider().openFileName(dialogParent(parent), QStringLiteral("Choose a document to load"),
                                                   DSL_getWorkingDirectry(), DSL_prompt(), &filter);
    if (answer.isEmpty()) {
        // After No the document is unbound and becomes dirty again, so its changes are asked about
        // next time. After a save that bound it to a file it stays clean.
        m_dirty = wasDirty && !DSL_documentBound();
        return E_ABORT;
    }
    // A name that is not there is looked for under the registered extension; a file
    // that is there is the one the user chose.
    QString registered = answer;
    // The index follows the chosen filter, not the file's own extension: an existing "b.txt"
    // picked under the ".ses" filter is read with the index of ".ses".
    const int extensionIndex = DSL_appendExt(registered, filter);
    if (!QFileInfo::exists(answer))
        answer = registered;
    QFile file(answer);
    result = DSL_okToLoad(parent, flags, file);
    if (result < 0) {
        m_dirty = wasDirty;
        return result;
    }
    {
        QDataStream test(&file);
        test.setVersion(kStreamVersion);
        result = DSL_loadTest(test, extensionIndex);
    }
    // The test may have consumed any number of bytes; reading must begin at the first one again.
    file.seek(0);
    if (result != S_OK) {
        showFailure(parent, QStringLiteral("Different Kinds of Data!"));
        m_dirty = wasDirty;
        return E_ABORT;
    }
    // Called only after the test has passed, so a file of another kind never gets as far as
    // preparing the document for new content.
    DSL_prepareLoad(extensionIndex);
    // Events need an application and a dispatcher in this thread. User input stays queued, so no
    // click or key starts another action in mid-load, and the scope makes editorCodeRunsEvents()
    // true meanwhile.
    if (QCoreApplication::instance() && QAbstractEventDispatcher::instance()) {
        const TNestedEventsScope_orbix running;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    {
        QDataStream stream(&file);
        stream.setVersion(kStreamVersion);
        result = DSL_readDocument(stream, extensionIndex);
    }
    file.close();
    if (result == S_OK) {
        DSL_setDocumentFile(answer);
        m_selectedFilter = filter;
        DSL_setWorkingDirectry(answer);
    } else {
        // The content may be half read by now. Without a binding, a plain save asks for a name
        // instead of replacing the file that failed to load.
        m_bound = false;
        m_dirty = true;
    }
    return result;
}

} // namespace NS_Utilities
