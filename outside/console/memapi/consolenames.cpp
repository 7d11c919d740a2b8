// The model's answers from the catalogue: defaults, element counts, names to numbers,
// and the texts of its status codes.
#include "consolememapi_p.h"

#include "consolecatalogue.h"

#include <QHash>

// Answers from the catalogue alone, not from the values held in memory. The last two arguments are
// ignored. An unknown block or parameter, or one whose kind is not Value, gives 0, which a caller
// can't tell from a real default of 0.
int CConsoleMemAPI_orbix::getDefaultValue(int moduleId, int parameter, int index, int, int)
{
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(moduleId);
    const TCatalogueParameter *found = block ? CConsoleCatalogue_orbix::parameter(*block, parameter) : nullptr;
    return found && found->kind == TParameterKind::Value
        ? CConsoleCatalogue_orbix::defaultValue(moduleId, *found, index)
        : 0;
}

// An unknown block counts 0 elements, so a loop over the count simply does nothing.
short CConsoleMemAPI_orbix::elementCount(int moduleId, int)
{
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(moduleId);
    return block ? short(block->elementCount) : short(0);
}

// Fills the caller's table in place, up to the row whose name is null. A row that does not resolve
// is marked and turns the result to S_FALSE, but the rows after it are still resolved.
HRESULT CConsoleMemAPI_orbix::resolveNames(TParamNameEntry *table)
{
    if (!table)
        return E_INVALIDARG;
    const CConsoleCatalogue_orbix &catalogue = CConsoleCatalogue_orbix::instance();
    HRESULT result = S_OK;
    // Bounded: a table without its end row is refused at this length, not overrun further.
    constexpr int kMaxRows = 4096;
    for (int row = 0; table[row].name; ++row) {
        // Tested only once the row is known to have a name: 4096 named rows and an end row pass, a
        // 4097th named row is refused. The rows before it are already filled in by then.
        if (row == kMaxRows)
            return E_INVALIDARG;
        TParamNameEntry &entry = table[row];
        const QString name = QString::fromLatin1(entry.name);
        const qsizetype slash = name.indexOf(u'/');
        // "A/B" has its slash at 1: left(1) gives block "A", mid(2) gives parameter "B". Without a
        // slash the whole name is the block.
        const TCatalogueBlock *block = catalogue.block(QStringView(name).left(slash < 0 ? name.size() : slash));
        const TCatalogueParameter *parameter = nullptr;
        if (block && slash >= 0)
            parameter = CConsoleCatalogue_orbix::parameter(*block, QStringView(name).mid(slash + 1));
        else if (block && !block->parameters.empty())
            parameter = &block->parameters.front(); // the block alone: its first parameter
        // Catches an unknown block, an unknown parameter and a block without parameters alike, so
        // block can be dereferenced below.
        if (!parameter) {
            entry.moduleId = entry.parameterId = TParamNameEntry::kUnresolved;
            result = S_FALSE;
            continue;
        }
        entry.moduleId = block->moduleId;
        entry.parameterId = parameter->number;
    }
    return result;
}

// A negative type means the name is unknown; result is optional and only repeats that as a status.
int CConsoleMemAPI_orbix::effectTypeId(const QString &name, int, int *result)
{
    // The add-on effects by the names of their windows.
    const int type = CConsoleCatalogue_orbix::addOnEffectType(name);
    if (result)
        *result = type < 0 ? E_FAIL : S_OK;
    return type;
}

HRESULT CConsoleMemAPI_orbix::statusText(int status, QString *text)
{
    if (!text)
        return E_INVALIDARG;
    static const QHash<int, const char *> texts{
        {S_OK, "Done"},
        {S_FALSE, "Nothing to do"},
        {E_FAIL, "Failed"},
        {E_ABORT, "Stopped"},
        {E_INVALIDARG, "Invalid argument"},
        {E_NOTIMPL, "Not available"},
        {kSyncBusy, "A synchronization is already running"},
        {kSyncConsoleBusy, "The console is busy"},
        {kSyncLocked, "The console is locked against synchronization"},
        {kSyncNoAnswer, "No answer from the console"},
        {kSyncNotConnected, "No console connected"},
        {kSyncModeRefused, "This kind of synchronization is not available"},
        {kSyncDumpDamaged, "A block of the synchronization arrived damaged and was not applied"},
        {kSyncStopped, "Stopped by the user"},
        {kDocumentNotASession, "The file is not a session document"},
        {kDocumentNewerVersion, "The session document was written by a newer version of the editor"},
        {kDocumentTruncated, "The session document is incomplete: it ends too early"},
        {kDocumentCorrupt, "The session document is damaged"},
    };
    // The text is set even for an unlisted status, as "Error" and its number; S_FALSE tells the
    // caller it got this fallback.
    const auto found = texts.constFind(status);
    *text = found != texts.constEnd() ? QString::fromLatin1(*found) : QStringLiteral("Error %1").arg(status);
    return found != texts.constEnd() ? S_OK : S_FALSE;
}

// Channels run through four adjoining ranges, 0 to 99. Channel 90 falls in the range from 88, so
// it reads element 2 of kNameMatrixModule. A number outside them gives an empty string.
QString CConsoleMemAPI_orbix::channelName(int channel) const
{
    static const struct
    {
        const char16_t *block;
        int first;
        int count;
    } ranges[] = {{u"kNameInputChannel", 0, 64},
                  {u"kNameMixModule", 64, 24},
                  {u"kNameMatrixModule", 88, 8},
                  {u"kNameStereoOutModule", 96, 4}};
    for (const auto &range : ranges) {
        if (channel >= range.first && channel < range.first + range.count) {
            const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(QStringView(range.block));
            return block ? name(block->moduleId, 0, channel - range.first) : QString();
        }
    }
    return QString();
}
