#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// The re-synchronise dialog's form: whether all libraries take part, whether the
// compressed transfer is used, and the direction of the transfer.
class askUser2Sync : public QDialog
{
    Q_OBJECT

public:
    // The direction buttons' ids in their group.
    enum Direction { kConsoleToPc = 0, kPcToConsole = 1 };

    explicit askUser2Sync(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
                          Qt::WindowFlags flags = {});
    ~askUser2Sync() override;

    // The id of the selected direction, -1 when none is.
    int directionId() const;

    // Widgets, as their names in the layout.
    QGridLayout *askUser2SyncLayout = nullptr;
    QFrame *frame4 = nullptr;
    QHBoxLayout *frame4Layout = nullptr;
    QFrame *frame8 = nullptr;
    QVBoxLayout *frame8Layout = nullptr;
    QCheckBox *allLibs_item = nullptr;
    QCheckBox *fastsync_item = nullptr;
    QGroupBox *direction_item = nullptr;
    QButtonGroup *directionGroup = nullptr;
    QRadioButton *console2pc_item = nullptr;
    QRadioButton *pc2console_item = nullptr;
    QPushButton *ok_item = nullptr;
    QPushButton *cancel_item = nullptr;

    // 0: a run chosen in the dialog; otherwise a partial run an outside caller asked for,
    // without the dialog, in the direction of recall_upload (true: to the console).
    unsigned int recall_selective = 0;
    bool recall_upload = false;

public slots:
    virtual void languageChange();
    virtual void handle_MPProgress();

private:
    void init();
};
