#pragma once

// What the widget tests share: the console model's module ids, the token of the
// console's own writes, and a confirmation object that answers as told.

#include <consolecatalogue.h>
#include <iconfirmuseraction.h>
#include <imemapi.h>
#include <tmemproxy.h>

#include <QList>
#include <QWidget>

#include <functional>

namespace WidgetTest {

inline int moduleId(QStringView block)
{
    return CConsoleCatalogue_orbix::instance().block(block)->moduleId;
}

// The number of a block's parameter, by name.
inline int parameterNumber(QStringView block, QStringView parameter)
{
    const TCatalogueBlock *b = CConsoleCatalogue_orbix::instance().block(block);
    return CConsoleCatalogue_orbix::parameter(*b, parameter)->number;
}

// Writes that come from the console, not from the editor.
constexpr int kFromConsole = 1;

inline HRESULT fromConsole(IMemAPI &model, const TParameterKey &key, int value)
{
    return model.setValue(key.moduleId, key.parameter, key.index, value, kFromConsole, 1);
}

inline int valueOf(IMemAPI &model, const TParameterKey &key)
{
    return model.getValue(key.moduleId, key.parameter, key.index, 0, 0);
}

// Answers with answer, noting each question and what the watched parameter held when it
// was asked. during runs inside the question, as a modal dialog's event loop could.
class ScriptedConfirm : public NS_Utilities::IConfirmUserAction
{
public:
    struct Question
    {
        QWidget *sender;
        int oldValue;
        int newValue;
        int modelValue;
    };

    HRESULT confirm(QWidget *sender, int oldValue, int newValue) override
    {
        questions.append({sender, oldValue, newValue, model ? valueOf(*model, watched) : 0});
        if (during)
            during();
        return answer;
    }

    HRESULT answer = S_OK;
    IMemAPI *model = nullptr;
    TParameterKey watched;
    std::function<void()> during;
    QList<Question> questions;
};

} // namespace WidgetTest
