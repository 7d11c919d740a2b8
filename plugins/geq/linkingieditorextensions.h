#pragma once

#include <cpairform_orbix.h>
#include <tpairdialog_orbix.h>

class CSimpleNotifier_orbix;

// The form of the GEQ linking dialog: the pair dialog's layout under its own names, and
// of a fixed size.
class Linking : public CPairForm_orbix
{
    Q_OBJECT

public:
    explicit Linking(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
};

// The GEQ linking dialog: links two neighbouring GEQ units (the even one and the next)
// or breaks their link. Made for one run by the editor for the GEQ window, which sets
// the unit ("channel") and calls execute(); the run schedules the dialog's deletion on
// every path. It keeps no plug-in object.
class LinkingIEditorExtensions : public TPairDialog_orbix<Linking>
{
    Q_OBJECT
    Q_PROPERTY(int channel READ channel WRITE setChannel)
    Q_PROPERTY(QString address READ address WRITE setAddress)
    Q_PROPERTY(int chNameTableOffs READ chNameTableOffs WRITE setchNameTableOffs)

public:
    LinkingIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent = nullptr,
                             const char *name = nullptr, Qt::WindowFlags flags = {});

    QString address() const { return m_address; }

public slots:
    void setAddress(const QString &address) { m_address = address; }

protected:
    // The linking run.
    HRESULT runDialog() override;

private:
    // Makes the link the dialog's choice asks for, between the even unit and the next.
    void makeLink(IMemAPI *model, int even, CSimpleNotifier_orbix &evenLink, CSimpleNotifier_orbix &oddLink);

    QString m_address;
};
