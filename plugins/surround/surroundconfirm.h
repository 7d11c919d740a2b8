#pragma once

#include <iconfirmuseraction.h>

#include <QObject>

// Asks "Change Surround Mode?" before the surround window's mode popup applies the
// user's pick: a new mode rearranges the console's whole surround setup. Yes applies, No
// (the default, also Escape) keeps the old mode. A child of the form that owns the popup.
class PopupIConfirmUserAction : public QObject, public NS_Utilities::IConfirmUserAction
{
    Q_OBJECT

public:
    explicit PopupIConfirmUserAction(QObject *parent);

    HRESULT confirm(QWidget *sender, int oldValue, int newValue) override;
};
