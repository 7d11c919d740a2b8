#pragma once

// The block dumps of a simulated console that holds a session as a user leaves it: about
// a third of every block's values moved from their defaults and some names typed. The
// codec's tests, fuzz seeds and benchmark use them as the data a synchronisation moves.
#include <consolecatalogue.h>
#include <consolesysex.h>
#include <csimulatedconsole.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <mutex>

namespace NSConsoleDumps {

// Which blocks to ask for: all of them, or those a synchronisation moves (every table,
// the libraries included; not the meters).
enum class TBlocks { All, Synchronised };

// Every block's dump message (F0 to F7), in catalogue order.
inline QList<QByteArray> sessionDumps(TBlocks which = TBlocks::All)
{
    CSimulatedConsole_orbix console;
    unsigned seed = 0x2545F491u;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    for (const TCatalogueBlock &block : CConsoleCatalogue_orbix::instance().blocks()) {
        for (const TCatalogueParameter &parameter : block.parameters) {
            for (int element = 0; element < block.elementCount; ++element) {
                if (next() % 3 != 0)
                    continue;
                if (parameter.kind == TParameterKind::Name) {
                    console.setName(block.moduleId, parameter.number, element,
                                    QStringLiteral("Ch %1 %2").arg(element + 1).arg(next() % 100));
                } else if (parameter.maximum > parameter.minimum) {
                    const auto span = std::uint64_t(std::int64_t(parameter.maximum) - parameter.minimum) + 1;
                    console.setValue(block.moduleId, parameter.number, element,
                                     int(parameter.minimum + std::int64_t(next() % span)));
                }
            }
        }
    }
    std::mutex lock;
    QList<QByteArray> dumps;
    console.setOutput([&](const QByteArray &message) {
        std::lock_guard guard(lock);
        dumps.append(message);
    });
    for (const TCatalogueBlock &block : CConsoleCatalogue_orbix::instance().blocks()) {
        if (which == TBlocks::Synchronised && CConsoleCatalogue_orbix::isMeterBlock(block))
            continue;
        TSysexMessage request;
        request.command = TSysexMessage::DumpRequest;
        request.key.moduleId = block.moduleId;
        console.receive(CConsoleSysex_orbix::encode(request));
    }
    console.setOutput({});
    return dumps;
}

} // namespace NSConsoleDumps
