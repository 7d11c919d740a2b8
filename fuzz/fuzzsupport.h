#pragma once

#include <QCoreApplication>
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

// A quiet Qt and the application that every input shares; from LLVMFuzzerInitialize.
inline void startApplication(int *argc, char ***argv)
{
    quietQt();
    static QCoreApplication application(*argc, *argv);
}

} // namespace NSFuzz
