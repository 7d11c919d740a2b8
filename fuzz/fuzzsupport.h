#pragma once

#include <QtGlobal>

namespace NSFuzz {

// Refusals are logged as warnings; millions of them only slow the fuzzer down.
inline void quietQt()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

} // namespace NSFuzz
