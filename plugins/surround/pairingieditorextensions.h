#pragma once

#include <cpairform_orbix.h>
#include <tpairdialog_orbix.h>

// The form of the channel pairing dialog.
class Pairing : public CPairForm_orbix
{
    Q_OBJECT

public:
    explicit Pairing(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
};

// The channel pairing dialog: makes an input channel and its neighbour a pair (the even
// channel with the next one), copying one's settings to the other or resetting both; or,
// for a channel already paired, asks whether to break the pair. The opener sets the
// property "channel" and runs execute(), which ends by scheduling the dialog's deletion
// on every path.
class PairingIEditorExtensions : public TPairDialog_orbix<Pairing>
{
    Q_OBJECT
    Q_PROPERTY(int channel READ channel WRITE setChannel)
    Q_PROPERTY(QString pairAddress READ pairAddress WRITE setPairAddress)
    Q_PROPERTY(int chNameTableOffs READ chNameTableOffs WRITE setchNameTableOffs)

public:
    // The dialog keeps no plug-in object: context's owner is not kept.
    PairingIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent,
                             Qt::WindowFlags flags = Qt::Dialog);

    QString pairAddress() const { return m_pairAddress; }

public slots:
    void setPairAddress(const QString &address) { m_pairAddress = address; }

protected:
    HRESULT runDialog() override;

private:
    // The pairing run: the check, the question or the dialog, then the console calls.
    void pairOrBreak(IMemAPI &model);
    QString channelName(IMemAPI &model, int channel, bool namingMode) const;

    QString m_pairAddress;
};
