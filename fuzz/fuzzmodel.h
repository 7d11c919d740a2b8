#pragma once

// One console model for all the inputs of a target: made once with a port, preferences
// and a watcher of every parameter, and after each input put back as the input found it.
// Making a model per input costs more than most inputs; putting back only what the
// watchers saw change costs next to nothing.

#include <consolecatalogue.h>
#include <consolememapi.h>
#include <consolesysex.h>
#include <iprefsquery.h>
#include <tmemproxy.h>
#include <tmidiproxyinout.h>

#include <QUuid>
#include <QVariant>

#include <cstdlib>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace NSFuzz {

// What the model sends goes nowhere.
class SilentPort : public TMIDIProxyInOut_orbix
{
public:
    int read(int length, const void *, bool, bool) override { return length; }
    int write(int, const void *) override { return 1; }
    QUuid portIdentity(int) const override { return QUuid(); }
    int selectPorts(const QUuid *, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }
};

// Device 0, window requests and level meters on.
class ConsolePreferences : public IPrefsQuery
{
public:
    QVariant getValue(int id) override
    {
        constexpr int kWindowControl = 10, kLevelMeters = 22;
        return id == kWindowControl || id == kLevelMeters ? QVariant(1) : QVariant(0);
    }
    QUuid getPortId(bool) override { return QUuid(); }
    HRESULT setValue(int, const QVariant &) override { return E_FAIL; }
    HRESULT queryHostInterface(void **) override { return E_FAIL; }
    HRESULT saveToStream(QDataStream &, int) override { return S_OK; }
    HRESULT loadFromStream(QDataStream &, int) override { return S_OK; }
    HRESULT loadSettings(QSettings &) override { return S_OK; }
    HRESULT saveSettings(QSettings &) override { return S_OK; }
    HRESULT selectValueSet(bool) override { return S_OK; }
};

class ModelFixture
{
public:
    // What the watchers were told of one parameter.
    struct Watched
    {
        TParameterKey key;
        const TCatalogueParameter *parameter = nullptr;
        int value = 0;
        QString name;
        int firstValue = 0; // as the model was made
        QString firstName;
        bool touched = false;
    };

    // With a console: the port is registered, the meters asked for, and a console has
    // answered, so that the model takes what the console sends.
    explicit ModelFixture(bool withConsole)
    {
        if (withConsole) {
            m_model.registerMidiPort(&m_port, &m_preferences, 0, nullptr);
            m_model.setMetering(true);
            TSysexMessage identity;
            identity.command = TSysexMessage::Identity;
            const QByteArray bytes = CConsoleSysex_orbix::encode(identity).mid(1);
            if (m_model.midiInput(0, bytes.constData(), int(bytes.size()), true, false) != S_OK
                || (m_model.onlineState() & 3) != 3 || !m_model.isMetering())
                std::abort();
        }
        // One watcher per element of each block, of all its parameters: binding reports
        // every value once, which gives the values to put back.
        for (const TCatalogueBlock &block : CConsoleCatalogue_orbix::instance().blocks()) {
            for (int e = 0; e < block.elementCount; ++e) {
                auto watcher = std::make_unique<Watcher>(*this);
                watcher->setNamedAddress(QStringLiteral("FE") + QLatin1String(block.name));
                if (m_model.bindProxy(watcher.get(), e) != S_OK)
                    std::abort();
                m_watchers.push_back(std::move(watcher));
            }
        }
        for (auto &[code, watched] : m_watched) {
            watched.firstValue = watched.value;
            watched.firstName = watched.name;
            watched.touched = false;
        }
        m_touched.clear();
        m_reports.clear();
    }

    ~ModelFixture()
    {
        for (auto &watcher : m_watchers)
            watcher->unbind();
    }

    CConsoleMemAPI_orbix &model() { return m_model; }

    // Every report since the last reset, in order.
    const std::vector<TParameterChange> &reports() const { return m_reports; }
    // Null for what no watcher watches.
    const Watched *watched(const TParameterKey &key) const
    {
        const auto it = m_watched.find(code(key));
        return it == m_watched.end() ? nullptr : &it->second;
    }

    // Back to the values and names the model was made with, an empty undo history and
    // no reports.
    void reset()
    {
        m_resetting = true;
        std::set<int> meterBlocks;
        for (Watched *watched : m_touched) {
            const TParameterKey &k = watched->key;
            if (watched->parameter->kind == TParameterKind::Meter)
                meterBlocks.insert(k.moduleId);
            else if (watched->parameter->kind == TParameterKind::Name)
                m_model.setName(k.moduleId, k.parameter, k.index, watched->firstName, kNotEdited, 0);
            else
                m_model.setValue(k.moduleId, k.parameter, k.index, watched->firstValue, kNotEdited, 0);
        }
        for (int moduleId : meterBlocks)
            resetMeters(moduleId);
        m_model.clearUndoHistory();
        // The fixture's own check: an input that leaves the model elsewhere would make the
        // next inputs' results depend on it.
        for (Watched *watched : m_touched) {
            const TParameterKey &k = watched->key;
            if (watched->value != watched->firstValue || watched->name != watched->firstName
                || (watched->parameter->kind == TParameterKind::Name
                        ? m_model.name(k.moduleId, k.parameter, k.index) != watched->firstName
                        : m_model.getValue(k.moduleId, k.parameter, k.index, 0, 0) != watched->firstValue))
                std::abort();
            watched->touched = false;
        }
        m_touched.clear();
        m_reports.clear();
        m_resetting = false;
    }

private:
    // Writes of the fixture's own are not the editor's: no undo, nothing sent.
    static constexpr int kNotEdited = -1;

    // Meters change only as the console streams them: the first readings of a block go
    // back as one meter block from the console. Stopping and starting the stream would
    // do too, but reads every meter of the console.
    void resetMeters(int moduleId)
    {
        const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(moduleId);
        TSysexMessage message;
        message.command = TSysexMessage::MeterBlock;
        message.key = {moduleId, 0, 0};
        for (int e = 0; e < block->elementCount; ++e) {
            for (const TCatalogueParameter &parameter : block->parameters) {
                const Watched *meter = watched({moduleId, parameter.number, e});
                message.entries.append({meter->key, false, meter->firstValue, {}});
            }
        }
        const QByteArray bytes = CConsoleSysex_orbix::encode(message).mid(1);
        if (m_model.midiInput(0, bytes.constData(), int(bytes.size()), true, false) != S_OK) {
            // The stream is off: stopping it read every meter 0 already.
            m_model.setMetering(false);
            m_model.setMetering(true);
        }
    }

    class Watcher : public TMemProxy_orbix
    {
    public:
        explicit Watcher(ModelFixture &fixture)
            : m_fixture(fixture)
        { }
        ~Watcher() override { unbind(); }
        void parameterChanged(const TParameterKey &key, int value) override
        {
            m_fixture.note({key, false, value, {}});
        }
        void parameterNameChanged(const TParameterKey &key, const QString &name) override
        {
            m_fixture.note({key, true, 0, name});
        }

    private:
        ModelFixture &m_fixture;
    };

    static quint64 code(const TParameterKey &key)
    {
        return (quint64(quint16(key.moduleId)) << 32) | (quint64(quint16(key.parameter)) << 16) | quint16(key.index);
    }

    void note(const TParameterChange &change)
    {
        Watched &watched = m_watched[code(change.key)];
        if (!watched.parameter) {
            const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(change.key.moduleId);
            watched.parameter = block ? CConsoleCatalogue_orbix::parameter(*block, change.key.parameter) : nullptr;
            if (!watched.parameter)
                std::abort(); // a report of a parameter the catalogue has not
            watched.key = change.key;
        }
        if (change.isName != (watched.parameter->kind == TParameterKind::Name))
            std::abort();
        watched.value = change.value;
        watched.name = change.name;
        if (m_resetting)
            return;
        m_reports.push_back(change);
        if (!watched.touched) {
            watched.touched = true;
            m_touched.push_back(&watched);
        }
    }

    SilentPort m_port; // outlives the model it is registered with
    ConsolePreferences m_preferences;
    CConsoleMemAPI_orbix m_model;
    std::vector<std::unique_ptr<Watcher>> m_watchers;
    // Node-based: the touched list points into it.
    std::unordered_map<quint64, Watched> m_watched;
    std::vector<Watched *> m_touched;
    std::vector<TParameterChange> m_reports;
    bool m_resetting = false;
};

} // namespace NSFuzz
