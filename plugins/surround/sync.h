#pragma once

#include <QWidget>

class COnOffButton_orbix;
class IMemAPI;
class QFrame;
class QHBoxLayout;
class QLabel;
class StateDisplayWidget_orbix;

// The Sync tool window's form: the console connection (online or offline editing), the
// re-synchronisation button, the last recalled scene and the VSC state. A fixed window of
// 136 x 75 pixels.
class Sync : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 136;
    static constexpr int kHeight = 75;

    explicit Sync(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~Sync() override;

    // The console model of the window; none in the form.
    virtual IMemAPI *getMemAPI() const;

public slots:
    virtual void postInitialize(int);
    virtual void handle_onlineChanged(bool online);
    virtual void doReSync();
    virtual void doOnline();
    virtual void languageChange();

public:
    // Widgets, as their names in the layout.
    QHBoxLayout *SyncLayout = nullptr;
    QFrame *container = nullptr;
    COnOffButton_orbix *online_offline_button = nullptr;
    COnOffButton_orbix *resync_button = nullptr;
    QLabel *scene_label = nullptr;
    StateDisplayWidget_orbix *dispVsc = nullptr;
};
