// Undo records as plug-ins fill them: the reader answers every entry or refuses the whole
// record; the console model takes the same bytes as a step, and undoes and redoes it.
// The model is made once and put back after each input.
#include "fuzzmodel.h"
#include "fuzzsupport.h"

#include <consolememapi.h>
#include <undorecord.h>

#include <QIODevice>

#include <cstdlib>

namespace {

NSFuzz::ModelFixture *fixture;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    NSFuzz::startApplication(argc, argv);
    static NSFuzz::ModelFixture model(false);
    fixture = &model;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<TParameterChange> sentinel{{{1, 2, 3}, true, 0, QStringLiteral("kept")}};
    QList<TParameterChange> entries = sentinel;
    if (!CUndoRecord_orbix::read(bytes, &entries)) {
        if (entries.size() != 1 || entries[0].name != sentinel[0].name)
            std::abort(); // nothing is kept of a refused record
        return 0; // and the model makes no step of it
    }
    if (entries.size() > CUndoRecord_orbix::kMaxEntries)
        std::abort();

    CConsoleMemAPI_orbix &model = fixture->model();
    QIODevice *record = model.createUndoRecord();
    record->write(bytes);
    if (model.pushUndoRecord(record) == S_OK) {
        model.undoRedo(true);
        model.undoRedo(false);
    }
    fixture->reset();
    return 0;
}
