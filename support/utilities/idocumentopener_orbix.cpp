#include "idocumentopener_orbix.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <atomic>

namespace NS_Utilities {

IDocumentOpener_orbix::~IDocumentOpener_orbix() = default;

namespace {

class DesktopOpener final : public IDocumentOpener_orbix
{
public:
    bool openDocument(const QString &path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

DesktopOpener desktopOpener;
std::atomic<IDocumentOpener_orbix *> installed{nullptr};

} // namespace

IDocumentOpener_orbix &documentOpener()
{
    IDocumentOpener_orbix *opener = installed.load();
    return opener ? *opener : desktopOpener;
}

IDocumentOpener_orbix *setDocumentOpener(IDocumentOpener_orbix *opener)
{
    return installed.exchange(opener);
}

} // namespace NS_Utilities
