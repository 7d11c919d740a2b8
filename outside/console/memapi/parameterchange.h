#pragma once

#include <QString>

// One parameter's place in the console's memory.
struct TParameterKey
{
    int moduleId = 0;
    int parameter = 0;
    int index = 0;

    friend bool operator==(const TParameterKey &, const TParameterKey &) = default;
};

// A value or a name of one parameter.
struct TParameterChange
{
    TParameterKey key;
    bool isName = false;
    int value = 0;
    QString name;
};
