#pragma once

#include <QLoggingCategory>
#include <QtGlobal>

namespace NSFuzz {

// Refusals are logged as warnings; millions of them only slow the fuzzer down. Filtered
// out, they are not even formatted.
inline void quietQt()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

} // namespace NSFuzz
