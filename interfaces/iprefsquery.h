#pragma once

#include "hresult.h"

class QDataStream;
class QSettings;
class QUuid;
class QVariant;

// The editor's preferences, numbered values, as the console model and the windows
// read them. Not counted; the one implementation lives as long as the editor.
class IPrefsQuery
{
public:
    virtual QVariant getValue(int id) = 0;
    // The selected MIDI output (true) or input (false) port.
    virtual QUuid getPortId(bool output) = 0;
    virtual HRESULT setValue(int id, const QVariant &value) = 0;
    virtual HRESULT queryHostInterface(void **out) = 0;
    virtual HRESULT saveToStream(QDataStream &stream, int withPorts) = 0;
    virtual HRESULT loadFromStream(QDataStream &stream, int withPorts) = 0;
    virtual HRESULT loadSettings(QSettings &settings) = 0;
    virtual HRESULT saveSettings(QSettings &settings) = 0;
    virtual HRESULT selectValueSet(bool second) = 0;

protected:
    ~IPrefsQuery() = default;
};
