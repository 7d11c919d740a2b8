// The console model's MIDI input with the editor's watchers bound: the input is split at
// each F7 into messages, each handed to midiInput as the MIDI pump does (the bytes
// behind F0). The first byte is not a message: bit 0 makes each message's checksum right
// first.
//
// After every message: a message the model does not take (anything but S_OK) changes
// nothing anyone is told of; every value reported lies in its parameter's range; what
// the watchers were told last is what the model holds; and what a change, name, block
// dump or meter block carries is what the model holds, reported wherever it changed a
// value. Notifiers and name observers of the windows' kind, bound to the first and last
// element of every block, show what the model holds.
//
// The model, its port and watchers are made once; each input puts back what it changed.
#include "fuzzmodel.h"
#include "fuzzsupport.h"
#include "fuzzsysex.h"

#include <consolecatalogue.h>
#include <consolesysex.h>
#include <csimplenotifier.h>
#include <tnameobserver.h>

#include <QCoreApplication>
#include <QObject>
#include <QVariant>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace {

// Takes the reports of the notifiers, as a window's slot does.
class Receiver : public QObject
{
    Q_OBJECT

public:
    std::set<CSimpleNotifier *> reported;

public slots:
    void changed(int value, CSimpleNotifier *notifier)
    {
        if (notifier->currentValue() != value)
            std::abort();
        reported.insert(notifier);
    }
};

struct Fixture
{
    NSFuzz::ModelFixture model{true};
    Receiver receiver;
    // Editors of names, each with its observer as a child; "text" is what they show.
    std::vector<std::unique_ptr<QObject>> nameEditors;
    // The observers that showed a name since the last check.
    std::set<TNameObserver_orbix *> shown;

    Fixture()
    {
        CConsoleMemAPI_orbix &m = model.model();
        for (const TCatalogueBlock &block : CConsoleCatalogue_orbix::instance().blocks()) {
            for (const int element : {0, block.elementCount - 1}) {
                for (const TCatalogueParameter &parameter : block.parameters) {
                    const QString address
                        = QStringLiteral("FE%1/%2").arg(QLatin1String(block.name), QLatin1String(parameter.name));
                    if (parameter.kind == TParameterKind::Name) {
                        auto editor = std::make_unique<QObject>();
                        TNameObserver_orbix *observer
                            = TNameObserver_orbix::CreateAndConnect(editor.get(), address, false);
                        if (!observer || m.bindProxy(observer, element) != S_OK)
                            std::abort();
                        QObject::connect(observer, &TNameObserver_orbix::nameChange, observer,
                                         [this, observer] { shown.insert(observer); });
                        nameEditors.push_back(std::move(editor));
                    } else if (!CSimpleNotifier::Create(m, &receiver, address, element,
                                                        SLOT(changed(int, CSimpleNotifier *)), nullptr, nullptr)) {
                        std::abort();
                    }
                }
                if (block.elementCount == 1)
                    break;
            }
        }
        receiver.reported.clear();
        shown.clear();
        // Binding reported every parameter once.
        model.reset();
    }
};

Fixture *fixture;

bool inRange(const NSFuzz::ModelFixture::Watched &watched, const TParameterChange &report)
{
    const TCatalogueParameter &parameter = *watched.parameter;
    switch (parameter.kind) {
    case TParameterKind::Name:
        return report.name.size() <= CConsoleCatalogue_orbix::kMaxNameLength;
    case TParameterKind::Meter:
        return report.value >= parameter.minimum && report.value <= parameter.maximum;
    case TParameterKind::Value:
        break;
    }
    return CConsoleCatalogue_orbix::accepts(parameter, report.value);
}

// What the message carries, parameter by parameter (the last of a key wins), as the model
// should hold it once it took the message (taken).
std::map<std::tuple<int, int, int>, TParameterChange> carried(const TSysexMessage &message, bool taken)
{
    std::map<std::tuple<int, int, int>, TParameterChange> out;
    const auto keep = [&out](const TParameterChange &change) {
        out[{change.key.moduleId, change.key.parameter, change.key.index}] = change;
    };
    switch (message.command) {
    case TSysexMessage::ValueChange:
        keep({message.key, false, message.value, {}});
        break;
    case TSysexMessage::NameChange:
        keep({message.key, true, 0, message.name});
        break;
    case TSysexMessage::BlockDump:
        for (const TParameterChange &entry : message.entries)
            keep(entry);
        break;
    case TSysexMessage::MeterBlock:
        for (TParameterChange entry : message.entries) {
            const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(entry.key.moduleId);
            const TCatalogueParameter *parameter
                = block ? CConsoleCatalogue_orbix::parameter(*block, entry.key.parameter) : nullptr;
            if (!parameter) {
                if (taken)
                    std::abort(); // taken, with a meter the block has not
                continue;
            }
            entry.value = std::clamp(entry.value, parameter->minimum, parameter->maximum);
            keep(entry);
        }
        break;
    default:
        break;
    }
    return out;
}

void checkMessage(const QByteArray &body, HRESULT result, std::size_t firstReport,
                  const std::map<std::tuple<int, int, int>, TParameterChange> &carriedBefore)
{
    NSFuzz::ModelFixture &fx = fixture->model;
    CConsoleMemAPI_orbix &model = fx.model();
    const std::vector<TParameterChange> &reports = fx.reports();
    if (result != S_OK && reports.size() != firstReport)
        std::abort(); // refused or passed over, yet something changed
    std::set<std::tuple<int, int, int>> reportedKeys;
    for (std::size_t i = firstReport; i < reports.size(); ++i) {
        const TParameterChange &report = reports[i];
        const NSFuzz::ModelFixture::Watched *watched = fx.watched(report.key);
        if (!watched || !inRange(*watched, report))
            std::abort();
        reportedKeys.insert({report.key.moduleId, report.key.parameter, report.key.index});
    }
    for (const auto &k : reportedKeys) {
        const NSFuzz::ModelFixture::Watched *watched = fx.watched({std::get<0>(k), std::get<1>(k), std::get<2>(k)});
        const TParameterKey &key = watched->key;
        if (watched->parameter->kind == TParameterKind::Name
                ? model.name(key.moduleId, key.parameter, key.index) != watched->name
                : model.getValue(key.moduleId, key.parameter, key.index, 0, 0) != watched->value)
            std::abort(); // the watchers were told something else than the model holds
    }
    if (result != S_OK)
        return;
    TSysexMessage message;
    if (!CConsoleSysex_orbix::decode(body, &message))
        std::abort(); // taken, though it does not decode as the model decodes it
    for (const auto &[k, change] : carried(message, true)) {
        const TParameterKey &key = change.key;
        const NSFuzz::ModelFixture::Watched *watched = fx.watched(key);
        if (!watched)
            std::abort(); // taken, for a parameter no watcher watches
        const bool holds = change.isName ? model.name(key.moduleId, key.parameter, key.index) == change.name
                                         : model.getValue(key.moduleId, key.parameter, key.index, 0, 0) == change.value;
        if (!holds)
            std::abort();
        const auto before = carriedBefore.find(k);
        if (before == carriedBefore.end())
            std::abort();
        const bool changed = change.isName ? before->second.name != change.name : before->second.value != change.value;
        if (changed && !reportedKeys.count(k))
            std::abort(); // changed without a word to its watchers
    }
}

// What the watchers knew of the parameters the message names, before it.
std::map<std::tuple<int, int, int>, TParameterChange> knownBefore(const QByteArray &body)
{
    std::map<std::tuple<int, int, int>, TParameterChange> out;
    TSysexMessage message;
    if (!CConsoleSysex_orbix::decode(body, &message))
        return out;
    for (const auto &[k, change] : carried(message, false)) {
        if (const NSFuzz::ModelFixture::Watched *watched = fixture->model.watched(change.key))
            out[k] = {watched->key, change.isName, watched->value, watched->name};
    }
    return out;
}

// The notifiers and name observers show what the model holds.
void checkWindows()
{
    CConsoleMemAPI_orbix &model = fixture->model.model();
    for (CSimpleNotifier *notifier : std::as_const(fixture->receiver.reported)) {
        if (notifier->currentValue() != notifier->readValue())
            std::abort();
    }
    fixture->receiver.reported.clear();
    for (const TNameObserver_orbix *observer : std::as_const(fixture->shown)) {
        const TParameterKey key = observer->parameterKey();
        if (observer->label()->property("text").toString() != model.name(key.moduleId, key.parameter, key.index))
            std::abort();
    }
    fixture->shown.clear();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    NSFuzz::startApplication(argc, argv);
    static Fixture made;
    fixture = &made;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool repair = data[0] & 1;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    CConsoleMemAPI_orbix &model = fixture->model.model();
    for (const QByteArray &message : NSFuzz::consoleMessages(input, repair)) {
        const QByteArray body = NSFuzz::behindF0(message);
        const auto before = knownBefore(body);
        const std::size_t firstReport = fixture->model.reports().size();
        const HRESULT result = model.midiInput(0, body.constData(), int(body.size()), true, false);
        checkMessage(body, result, firstReport, before);
    }
    // Window requests run as posted calls on the model's thread.
    QCoreApplication::sendPostedEvents();
    checkWindows();
    fixture->model.reset();
    return 0;
}

#include "fuzz_midi_input.moc"
