#include "editoriprefsquery.h"

#include "iprefsowner_orbix.h"

#include <imemapi.h>
#include <scalarvariantstream.h>
#include <wholefile.h>

#include <QDataStream>
#include <QSettings>
#include <QUuid>

#include <climits>
#include <optional>

namespace {

// 0958ECAA-6709-4267-9696-33D56FEC4F6A: what the console model may ask of the host.
constexpr V_GUID_orbix kHostPrefsInterfaceId{0x0958ECAA, 0x6709, 0x4267, 0x96, 0x96, 0x33,
                                             0xD5,       0x6F,   0xEC,   0x4F, 0x6A};

struct NumericPreference
{
    int id;
    std::optional<int> defaultValue; // none: read as an invalid value until set
    int minimum = INT_MIN; // range accepted from settings and streams
    int maximum = INT_MAX;
};

// In the order in which they are loaded and saved.
constexpr NumericPreference kNumericPreferences[] = {
    {0, 0, 0, 7}, // console device id
    {1, 1},
    {2, 1},
    {3, 1},
    {4, 1},
    {10, 1, 0, 1}, // window control from the console
    {5, std::nullopt}, // the console's own setup: asked before every patch change
    {6, std::nullopt},
    {7, std::nullopt},
    {13, std::nullopt}, // the console's own setup: asked before a patch is replaced
    {14, 1, 0, 1}, // fast synchronisation allowed
    {15, 1, 0, 1}, // synchronisation: fast
    {16, 1, 0, 1}, // synchronisation: all libraries
    {17, 0}, // synchronisation direction
    {18, 0, 0, 1},
    {19, 0, 0, 1},
    {20, 0, 0, 1},
    {21, 0, 0, 1}, // plug-in boards
    {22, 1, 0, 1}, // level meters
    {23, 172, 0, 255},
    {24, 168, 0, 255},
    {25, 153, 0, 255}, // system colour
};

constexpr int kInputPortId = 8;
constexpr int kOutputPortId = 9;
constexpr int kStringPreferences[] = {11, kInputPortId, 12, kOutputPortId, 1025};

// What a preferences stream carries; the port ids only when asked for.
constexpr int kStreamPreferences[] = {0, 1, 2, 3, 4, 10, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25};
constexpr int kStreamPortPreferences[] = {kInputPortId, kOutputPortId, 11, 12};

// More than any stream of ours holds; a larger count is corrupt.
constexpr int kMaxStreamEntries = 256;
constexpr int kMaxStreamTextBytes = 64 * 1024;

// The preferences kept in the console's setup memory (module 146, parameter 0) and the
// index of each there.
std::optional<int> consoleIndex(int id)
{
    switch (id) {
    case 5:
        return 11;
    case 6:
        return 9;
    case 7:
        return 10;
    case 13:
        return 12;
    default:
        return std::nullopt;
    }
}
constexpr int kConsoleSetupModule = 146;

bool isSystemColor(int id)
{
    return id >= 23 && id <= 25;
}

template<std::size_t N> bool contains(const int (&ids)[N], int id)
{
    for (int each : ids) {
        if (each == id)
            return true;
    }
    return false;
}

const NumericPreference *numericPreference(int id)
{
    for (const NumericPreference &preference : kNumericPreferences) {
        if (preference.id == id)
            return &preference;
    }
    return nullptr;
}

QString nullPortId()
{
    return QUuid().toString();
}

QString settingsKey(int id)
{
    return QStringLiteral("/preferences/enum%1").arg(id);
}

// A stored number in its preference's range; QSettings gives numbers back as text in a
// new process and as numbers from its cache in the same one.
std::optional<int> checkedNumber(const NumericPreference &preference, const QVariant &stored)
{
    if (!stored.isValid())
        return std::nullopt;
    bool ok = false;
    const int value = stored.toInt(&ok);
    if (!ok || value < preference.minimum || value > preference.maximum)
        return std::nullopt;
    return value;
}

// A stored text; a port id must be the text of a QUuid.
std::optional<QString> checkedText(int id, const QVariant &stored)
{
    if (stored.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    const QString text = stored.toString();
    if ((id == kInputPortId || id == kOutputPortId) && QUuid::fromString(text).isNull() && text != nullPortId())
        return std::nullopt;
    return text;
}

// A value from a stream in the form the preference has, or none when it does not fit.
std::optional<QVariant> checkedStreamValue(int id, const QVariant &value)
{
    if (const NumericPreference *preference = numericPreference(id)) {
        const int type = value.metaType().id();
        if (type != QMetaType::Int && type != QMetaType::UInt && type != QMetaType::Bool)
            return std::nullopt;
        const std::optional<int> number = checkedNumber(*preference, value);
        return number ? std::optional<QVariant>(QVariant(*number)) : std::nullopt;
    }
    const std::optional<QString> text = checkedText(id, value);
    return text ? std::optional<QVariant>(QVariant(*text)) : std::nullopt;
}

} // namespace

EditorIPrefsQuery::EditorIPrefsQuery(IPrefsOwner_orbix *owner)
    : m_owner(owner)
{
    for (const NumericPreference &preference : kNumericPreferences) {
        if (preference.defaultValue && !m_valueSets[0].contains(preference.id))
            m_defaults.insert(preference.id, QVariant(*preference.defaultValue));
    }
    for (int id : {kInputPortId, kOutputPortId}) {
        if (!m_valueSets[0].contains(id))
            m_defaults.insert(id, QVariant(nullPortId()));
    }
}

EditorIPrefsQuery::~EditorIPrefsQuery() = default;

QVariant EditorIPrefsQuery::getValue(int id)
{
    if (const std::optional<int> index = consoleIndex(id)) {
        if (IMemAPI *model = m_owner ? m_owner->prefsConsoleModel() : nullptr)
            return QVariant(model->getValue(kConsoleSetupModule, 0, *index, 0, 0));
    }
    std::lock_guard lock(m_mutex);
    const QMap<int, QVariant> &current = m_valueSets[m_currentSet];
    const auto it = current.constFind(id);
    if (it != current.constEnd())
        return *it;
    return m_defaults.value(id);
}

QUuid EditorIPrefsQuery::getPortId(bool output)
{
    return QUuid::fromString(getValue(output ? kOutputPortId : kInputPortId).toString());
}

HRESULT EditorIPrefsQuery::setValue(int id, const QVariant &value)
{
    if (const std::optional<int> index = consoleIndex(id)) {
        if (IMemAPI *model = m_owner ? m_owner->prefsConsoleModel() : nullptr)
            return model->setValue(kConsoleSetupModule, 0, *index, value.toInt(), IMemAPI::editToken(0), 1);
    }
    bool current = false;
    {
        std::lock_guard lock(m_mutex);
        m_valueSets[m_currentSet].insert(id, value);
        current = m_currentSet == 0;
    }
    // The workspace shows the current preferences; the second set holds defaults being
    // saved, which change nothing shown.
    if (isSystemColor(id) && current && m_owner)
        m_owner->prefsSystemColorChanged();
    return S_OK;
}

HRESULT EditorIPrefsQuery::queryHostInterface(void **out)
{
    if (!out || !m_owner)
        return E_FAIL;
    return m_owner->prefsQueryHost(kHostPrefsInterfaceId, out);
}

HRESULT EditorIPrefsQuery::saveToStream(QDataStream &stream, int withPorts)
{
    QMap<int, QVariant> map;
    {
        std::lock_guard lock(m_mutex);
        const QMap<int, QVariant> &current = m_valueSets[m_currentSet];
        for (auto it = current.constBegin(); it != current.constEnd(); ++it) {
            if (contains(kStreamPreferences, it.key())
                || (withPorts == 1 && contains(kStreamPortPreferences, it.key())))
                map.insert(it.key(), it.value());
        }
    }
    stream << map;
    return S_OK;
}

HRESULT EditorIPrefsQuery::loadFromStream(QDataStream &stream, int withPorts)
{
    // Read and check all of it before anything changes.
    QMap<int, QVariant> map;
    if (!NS_Utilities::readScalarVariantMap(stream, &map, kMaxStreamEntries, kMaxStreamTextBytes))
        return E_FAIL;
    QMap<int, QVariant> accepted;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!contains(kStreamPreferences, it.key()) && !(withPorts == 1 && contains(kStreamPortPreferences, it.key())))
            continue;
        if (const std::optional<QVariant> value = checkedStreamValue(it.key(), it.value()))
            accepted.insert(it.key(), *value);
    }
    {
        std::lock_guard lock(m_mutex);
        QMap<int, QVariant> &current = m_valueSets[m_currentSet];
        for (auto it = accepted.constBegin(); it != accepted.constEnd(); ++it)
            current.insert(it.key(), it.value());
    }
    if (m_owner)
        m_owner->prefsSystemColorChanged();
    return S_OK;
}

HRESULT EditorIPrefsQuery::loadSettings(QSettings &settings)
{
    // A stored value that is missing, corrupt or out of range leaves the preference as it
    // is.
    for (const NumericPreference &preference : kNumericPreferences) {
        const int fallback = getValue(preference.id).toInt();
        const std::optional<int> stored = checkedNumber(preference, settings.value(settingsKey(preference.id)));
        setValue(preference.id, QVariant(stored.value_or(fallback)));
    }
    for (int id : kStringPreferences) {
        const QString fallback = getValue(id).toString();
        const std::optional<QString> stored = checkedText(id, settings.value(settingsKey(id)));
        setValue(id, QVariant(stored.value_or(fallback)));
    }
    return S_OK;
}

HRESULT EditorIPrefsQuery::saveSettings(QSettings &settings)
{
    if (!NS_Utilities::keepUnreadableSettingsFile(settings))
        return E_FAIL;
    // A parse error stays with the settings object that met it: the values go through
    // one of their own then, whose status tells the write's.
    std::optional<QSettings> own;
    QSettings *target = &settings;
    if (settings.status() == QSettings::FormatError)
        target = &own.emplace(settings.fileName(), settings.format());
    for (const NumericPreference &preference : kNumericPreferences)
        target->setValue(settingsKey(preference.id), getValue(preference.id).toInt());
    for (int id : kStringPreferences)
        target->setValue(settingsKey(id), getValue(id).toString());
    // A full disk, a folder that cannot be written or a folder in the file's place: Qt
    // keeps the old file and says so only here.
    target->sync();
    return target->status() == QSettings::NoError ? S_OK : E_FAIL;
}

HRESULT EditorIPrefsQuery::selectValueSet(bool second)
{
    std::lock_guard lock(m_mutex);
    m_currentSet = second ? 1 : 0;
    return S_OK;
}
