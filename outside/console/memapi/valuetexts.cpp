#include "valuetexts.h"

#include <QStringList>

namespace {

QStringList patchSources()
{
    QStringList texts{QStringLiteral("----")};
    const auto run = [&texts](const char *format, int count) {
        for (int i = 1; i <= count; ++i)
            texts.append(QString::fromLatin1(format).arg(i));
    };
    const auto add = [&texts](std::initializer_list<const char *> names) {
        for (const char *name : names)
            texts.append(QString::fromLatin1(name));
    };
    // The second block of each kind of source carries a prime.
    run("MIX%1", 24);     // 1-24
    run("MTRX%1", 8);     // 25-32
    add({"ST A L", "ST A R", "ST B L", "ST B R"}); // 33-36
    run("CH%1", 56);      // 37-92
    run("CH%1'", 56);     // 93-148
    run("MIX%1'", 24);    // 149-172
    run("MTRX%1'", 8);    // 173-180
    add({"ST A L'", "ST A R'", "ST B L'", "ST B R'"}); // 181-184
    add({"2TR D1L", "2TR D1R", "2TR D2L", "2TR D2R", "2TR D3L", "2TR D3R"}); // 185-190
    add({"CUE L", "CUE R", "MON L", "MON R"}); // 191-194
    return texts;
}

const QStringList *table(int id)
{
    if (id == CValueTexts_orbix::kPatchSources) {
        static const QStringList sources = patchSources();
        return &sources;
    }
    return nullptr;
}

} // namespace

int CValueTexts_orbix::entryCount(int id)
{
    const QStringList *texts = table(id);
    return texts ? int(texts->size()) : 0;
}

QString CValueTexts_orbix::text(int id, int index)
{
    const QStringList *texts = table(id);
    return texts && index >= 0 && index < texts->size() ? texts->at(index) : QString();
}
