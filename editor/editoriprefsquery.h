#pragma once

#include "genericeditor_global.h"

#include <iprefsquery.h>

#include <QMap>
#include <QVariant>

#include <mutex>

class IPrefsOwner_orbix;

// The editor's preferences: numbered values in two value sets (the first is current
// except while the system setup stores its defaults through the second), with fixed
// defaults, kept in QSettings under "/preferences/enum<id>". Preferences 5, 6, 7 and 13
// live in the console's own setup memory and go through the console model while there
// is one.
//
// Used by the host's thread, the GUI thread and the model's threads: the values are
// guarded by a mutex that is never held while calling out.
class ORBIX_GENERICEDITOR_EXPORT EditorIPrefsQuery : public IPrefsQuery
{
public:
    explicit EditorIPrefsQuery(IPrefsOwner_orbix *owner);
    virtual ~EditorIPrefsQuery();

    QVariant getValue(int id) override;
    QUuid getPortId(bool output) override;
    HRESULT setValue(int id, const QVariant &value) override;
    HRESULT queryHostInterface(void **out) override;
    HRESULT saveToStream(QDataStream &stream, int withPorts) override;
    // E_FAIL and nothing changed when the stream does not hold a whole, readable map.
    HRESULT loadFromStream(QDataStream &stream, int withPorts) override;
    HRESULT loadSettings(QSettings &settings) override;
    // E_FAIL when the file was not written (it stays as it was); a file that could not
    // be parsed is kept as FILE.bak before it is written again.
    HRESULT saveSettings(QSettings &settings) override;
    HRESULT selectValueSet(bool second) override;

    EditorIPrefsQuery(const EditorIPrefsQuery &) = delete;
    EditorIPrefsQuery &operator=(const EditorIPrefsQuery &) = delete;

private:
    std::mutex m_mutex;
    QMap<int, QVariant> m_valueSets[2];
    int m_currentSet = 0;
    QMap<int, QVariant> m_defaults;
    IPrefsOwner_orbix *const m_owner;
};
