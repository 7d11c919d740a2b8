#pragma once

#include <QDialog>

class CPopup_orbix;
class QFrame;
class QLabel;
class QPushButton;

// The channel move dialog's form: a source and a destination channel, each picked in a
// popup of the console's channel table.
class ChMove : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kLeastWidth = 330;
    static constexpr int kLeastHeight = 120;

    explicit ChMove(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
                    Qt::WindowFlags flags = {});
    ~ChMove() override;

    // Widgets, as their names in the layout.
    QLabel *textLabel2 = nullptr;
    QFrame *srcFrame = nullptr;
    CPopup_orbix *src_popup = nullptr;
    QLabel *textLabel1 = nullptr;
    QLabel *textLabel2_2 = nullptr;
    QFrame *dstFrame = nullptr;
    CPopup_orbix *dst_popup = nullptr;
    QPushButton *ok_item = nullptr;
    QPushButton *cancel_item = nullptr;

public slots:
    virtual void languageChange();
};
