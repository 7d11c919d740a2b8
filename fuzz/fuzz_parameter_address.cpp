// Parameter addresses as forms and plug-ins write them: the first byte is the element
// the address is bound with (-1 to 254), the rest the text in UTF-8. An address resolves
// to parts inside the catalogue or to none with a reason; every row of the parts is one
// part of one element.
#include "fuzzsupport.h"

#include <consolecatalogue.h>
#include <parameteraddress.h>

#include <QString>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    NSFuzz::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size < 1)
        return 0;
    const int element = int(data[0]) - 1;
    const QString address = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QString error;
    const QList<TAddressPart> parts = CParameterAddress_orbix::read(address, element, &error);
    if (parts.isEmpty() != !error.isEmpty())
        std::abort(); // a refusal, and only a refusal, names its reason
    int rows = 0;
    for (const TAddressPart &part : parts) {
        if (!part.block || part.block != CConsoleCatalogue_orbix::instance().block(part.moduleId)
            || part.elementCount < 1 || part.firstElement < 0
            || part.firstElement + part.elementCount > part.block->elementCount)
            std::abort();
        if (!part.allParameters && !CConsoleCatalogue_orbix::parameter(*part.block, part.parameter))
            std::abort();
        rows += part.elementCount;
    }
    for (int row = -1; row <= rows; ++row) {
        QString why;
        const QList<TAddressPart> one = CParameterAddress_orbix::row(parts, row, &why);
        const bool inside = row >= 0 && row < rows;
        if (inside != !one.isEmpty() || one.isEmpty() == why.isEmpty() || one.size() > 1
            || (inside && one[0].elementCount != 1))
            std::abort();
    }
    return 0;
}
