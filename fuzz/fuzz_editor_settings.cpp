// The settings the editor reads back: its preferences from the settings file
// (loadSettings) and from a session stream (loadFromStream), and the default layer set
// of a layered window from the layer settings file. The first byte picks the reader
// (bits 0-1: preferences file, preferences stream, layers of a named window, of the
// unnamed one), the value set (bit 2), whether the stream carries the port ids (bit 3),
// its byte order (bit 4) and whether the preferences start from values of their own
// rather than the defaults (bit 5); the rest is the file or the stream.
//
// Every preference stays in its range; one that changed took what the input holds for
// it; a stream the editor refuses changes nothing, and one it takes changes only what it
// may carry. A layer default is applied, once, exactly when the file holds a mask.
#include "fuzzsupport.h"

#include <clayerhandler.h>
#include <editoriprefsquery.h>
#include <layerbase_orbix.h>
#include <orbixsettings.h>
#include <scalarvariantstream.h>

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

struct Range
{
    int id;
    int minimum;
    int maximum;
};

// The numeric preferences, with the ranges the system setup offers (none: any number).
constexpr Range kNumeric[] = {
    {0, 0, 7},     {1, INT_MIN, INT_MAX}, {2, INT_MIN, INT_MAX}, {3, INT_MIN, INT_MAX}, {4, INT_MIN, INT_MAX},
    {10, 0, 1},    {5, INT_MIN, INT_MAX}, {6, INT_MIN, INT_MAX}, {7, INT_MIN, INT_MAX}, {13, INT_MIN, INT_MAX},
    {14, 0, 1},    {15, 0, 1},            {16, 0, 1},            {17, INT_MIN, INT_MAX}, {18, 0, 1},
    {19, 0, 1},    {20, 0, 1},            {21, 0, 1},            {22, 0, 1},            {23, 0, 255},
    {24, 0, 255},  {25, 0, 255},
};
constexpr int kInputPort = 8, kOutputPort = 9;
constexpr int kText[] = {11, kInputPort, 12, kOutputPort, 1025};
// What a session stream may set; the ports only when it carries them.
constexpr int kInStream[] = {0, 1, 2, 3, 4, 10, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25};
constexpr int kPortsInStream[] = {kInputPort, kOutputPort, 11, 12};
// The editor's caps on a preferences stream.
constexpr int kMaxStreamEntries = 256;
constexpr int kMaxStreamTextBytes = 64 * 1024;

template<std::size_t N> bool listed(const int (&ids)[N], int id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

QString key(int id)
{
    return QStringLiteral("/preferences/enum%1").arg(id);
}

// In memory where there is such a folder: a disk file system writes a truncated file
// back at once, which costs milliseconds an input.
QString scratchFolder()
{
    const QString shm = QStringLiteral("/dev/shm");
    return (QFileInfo(shm).isWritable() ? shm : QDir::tempPath()) + QStringLiteral("/fuzz_editor_settings-XXXXXX");
}

struct Files
{
    QTemporaryDir dir{scratchFolder()};
    QString preferences;
    QString layers;
    long stamp = 1'000'000'000;

    Files()
    {
        if (!dir.isValid())
            std::abort();
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, dir.filePath(QStringLiteral("user")));
            QSettings::setPath(format, QSettings::SystemScope, dir.filePath(QStringLiteral("system")));
        }
        const QString folder = dir.filePath(QStringLiteral("user/") + QLatin1String(kOrbixSettingsOrganisation));
        QDir().mkpath(folder);
        preferences = folder + u'/' + QLatin1String(kOrbixSettingsProduct) + QStringLiteral(".conf");
        layers = folder + u'/' + QLatin1String(kOrbixLayerSettingsProduct) + QStringLiteral(".conf");
    }

    // A new time stamp each time: QSettings keeps a file it has read until its size or
    // time changes, and inputs follow each other within a millisecond.
    void write(const QString &path, const QByteArray &bytes)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
            std::abort();
        const timespec times[2] = {{stamp, 0}, {stamp, 0}};
        ++stamp;
        if (::futimens(fd, times) != 0)
            std::abort();
        ::close(fd);
    }
};

Files *files;

// Every preference as getValue answers, numbers first, in the tables' order.
struct Snapshot
{
    static constexpr std::size_t kCount = std::size(kNumeric) + std::size(kText);
    std::array<QVariant, kCount> values;

    explicit Snapshot(EditorIPrefsQuery &prefs)
    {
        for (std::size_t i = 0; i < kCount; ++i)
            values[i] = prefs.getValue(id(i));
    }
    static int id(std::size_t i) { return i < std::size(kNumeric) ? kNumeric[i].id : kText[i - std::size(kNumeric)]; }
    static bool numeric(std::size_t i) { return i < std::size(kNumeric); }
};

bool validPortText(const QString &text)
{
    return !QUuid::fromString(text).isNull() || text == QUuid().toString();
}

// In range, and the port ids readable, whatever was read.
void checkKept(EditorIPrefsQuery &prefs)
{
    for (const Range &range : kNumeric) {
        const QVariant value = prefs.getValue(range.id);
        if (!value.isValid())
            continue; // the console's own, never set
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok || number < range.minimum || number > range.maximum)
            std::abort();
    }
    for (int id : {kInputPort, kOutputPort}) {
        if (!validPortText(prefs.getValue(id).toString()))
            std::abort();
    }
}

// Numbers and texts of their own, in range, for bit 5.
void setOwnValues(EditorIPrefsQuery &prefs)
{
    for (const Range &range : kNumeric)
        prefs.setValue(range.id, QVariant(range.maximum == INT_MAX ? 4711 : range.maximum));
    prefs.setValue(kInputPort, QVariant(QStringLiteral("{ecbc421c-a96b-47a8-860f-c6db13313140}")));
    prefs.setValue(kOutputPort, QVariant(QStringLiteral("{ecbc421c-a96b-47a8-860f-c6db13313141}")));
    prefs.setValue(11, QVariant(QStringLiteral("In")));
    prefs.setValue(12, QVariant(QStringLiteral("Out")));
    prefs.setValue(1025, QVariant(QStringLiteral("own")));
}

// QSettings reads "@Variant(...)" values of a file with QDataStream, which reserves what
// a list's count claims before reading it: tens of gigabytes from a dozen bytes. A plain
// process is refused that memory and reads on; the fuzzer's malloc limit stops there.
// That is Qt's reader, not the editor's, so the files given here have none.
bool readableByQt(const QByteArray &bytes)
{
    return !bytes.contains("@Variant(");
}

void preferencesFromFile(EditorIPrefsQuery &prefs, const QByteArray &bytes)
{
    files->write(files->preferences, bytes);
    const Snapshot before(prefs);
    QSettings settings(QSettings::UserScope, QLatin1String(kOrbixSettingsOrganisation),
                       QLatin1String(kOrbixSettingsProduct));
    if (prefs.loadSettings(settings) != S_OK)
        std::abort();
    checkKept(prefs);
    // The file is read with the defaults as numbers: what changed is the stored number.
    const Snapshot after(prefs);
    for (std::size_t i = 0; i < Snapshot::kCount; ++i) {
        const QVariant stored = settings.value(key(Snapshot::id(i)));
        if (Snapshot::numeric(i)) {
            const int now = after.values[i].toInt();
            bool ok = false;
            if (now != before.values[i].toInt() && (stored.toInt(&ok) != now || !ok))
                std::abort();
        } else {
            const QString now = after.values[i].toString();
            if (now != before.values[i].toString() && stored != QVariant(now))
                std::abort();
        }
    }
}

void preferencesFromStream(EditorIPrefsQuery &prefs, const QByteArray &bytes, unsigned char mode)
{
    const int withPorts = mode & 8 ? 1 : 0;
    const auto order = mode & 16 ? QDataStream::LittleEndian : QDataStream::BigEndian;
    const Snapshot before(prefs);
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    stream.setByteOrder(order);
    const HRESULT result = prefs.loadFromStream(stream, withPorts);
    const Snapshot after(prefs);
    if (FAILED(result)) {
        if (after.values != before.values)
            std::abort(); // refused, yet changed
        return;
    }
    checkKept(prefs);
    // What the stream holds, read as a plain map.
    QMap<int, QVariant> map;
    QDataStream again(bytes);
    again.setVersion(QDataStream::Qt_6_4);
    again.setByteOrder(order);
    if (!NS_Utilities::readScalarVariantMap(again, &map, kMaxStreamEntries, kMaxStreamTextBytes))
        std::abort(); // taken, though it is no map
    for (std::size_t i = 0; i < Snapshot::kCount; ++i) {
        const QVariant &now = after.values[i];
        if (now == before.values[i])
            continue;
        const int id = Snapshot::id(i);
        const bool may = listed(kInStream, id) || (withPorts && listed(kPortsInStream, id));
        const auto carried = map.constFind(id);
        if (!may || carried == map.constEnd())
            std::abort(); // changed what the stream does not carry
        if (Snapshot::numeric(i) ? now.metaType().id() != QMetaType::Int || carried->toInt() != now.toInt()
                                 : *carried != now)
            std::abort();
    }
}

class LayeredWindow : public layerBase_orbix
{
public:
    explicit LayeredWindow(const QString &name)
        : layerBase_orbix(name)
    { }
    const char *layerName(int *) const override { return nullptr; }
    bool isLayerFolded(int k) const override { return !(m_mask & (1u << k)); }
    bool isLayerAvailable(int) const override { return true; }
    void setLayerFolded(int, bool) override { std::abort(); }
    int stripCount() const override { return 1; }
    void applyLayerMask(unsigned int mask) override
    {
        m_mask = mask;
        ++applied;
    }
    unsigned int layerMask() const override { return m_mask; }
    CLayerHandler *layerHandler() const override { return nullptr; }

    int applied = 0;

private:
    unsigned int m_mask = 0x5A5A5A5Au;
};

void layerDefault(const QByteArray &bytes, bool named)
{
    files->write(files->layers, bytes);
    LayeredWindow window(named ? QStringLiteral("InputStrips") : QString());
    CLayerHandler handler(nullptr);
    handler.applyDefaultLayering(&window);
    const QSettings settings(QSettings::UserScope, QLatin1String(kOrbixSettingsOrganisation),
                             QLatin1String(kOrbixLayerSettingsProduct));
    bool ok = false;
    const qlonglong stored = settings.value(window.layerWindowName() + QStringLiteral("/Preferences/LayerDefault"))
                                 .toLongLong(&ok);
    const bool mask = ok && stored >= std::numeric_limits<std::int32_t>::min()
        && stored <= qlonglong(std::numeric_limits<std::uint32_t>::max());
    if (window.applied != (mask ? 1 : 0))
        std::abort(); // a mask passed over, or something else taken for one
    if (mask && window.layerMask() != static_cast<unsigned int>(stored))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    NSFuzz::startApplication(argc, argv);
    static Files made;
    files = &made;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned char mode = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (mode & 3) {
    case 0:
    case 1: {
        EditorIPrefsQuery prefs(nullptr);
        prefs.selectValueSet(mode & 4);
        if (mode & 32)
            setOwnValues(prefs);
        if (mode & 1)
            preferencesFromStream(prefs, bytes, mode);
        else if (readableByQt(bytes))
            preferencesFromFile(prefs, bytes);
        break;
    }
    default:
        if (readableByQt(bytes))
            layerDefault(bytes, !(mode & 1));
        break;
    }
    return 0;
}
