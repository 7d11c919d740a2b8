// The GEQ form's library button and its helper.
#include "geq.h"

#include "geq_parts.h"

#include <conoffbutton_orbix.h>
#include <iconsolememapi.h>
#include <imemapi.h>
#include <libhelper.h>

using namespace GEQParts;

namespace {

// Library pages of the two modes.
constexpr unsigned char kGeqLibraryPage = 10;
constexpr unsigned char kPeqLibraryPage = 6;
constexpr int kConsoleLibrary = 1;

} // namespace

// The library button.

void GEQ::rebuildLibraryHelper()
{
    if (libraryHelper) {
        // The old helper must not take the next click while it waits to go.
        disconnect(library, nullptr, libraryHelper, nullptr);
        libraryHelper->deleteLater();
        libraryHelper = nullptr;
    }
    IMemAPI *model = getMemAPI();
    const bool peqMode = model && unitSelector && model->getValue(kGeqPeqModule, 0, currentUnit(), 0, 0) == kPeqMode;
    // Before the first helper: the window's slot runs first on every click.
    if (!m_libraryConnected) {
        connect(library, &QAbstractButton::clicked, this, &GEQ::libraryClicked);
        m_libraryConnected = true;
    }
    libraryHelper = NSLibraryCommon::libHelper::create(this, addOnServices(), library,
                                                       peqMode ? kPeqLibraryPage : kGeqLibraryPage);
}

void GEQ::libraryClicked()
{
    IMemAPI *model = getMemAPI();
    if (!model || !unitSelector || model->getValue(kGeqPeqModule, 0, currentUnit(), 0, 0) != kPeqMode)
        return;
    if (IConsoleMemAPI *console = model->consoleMemAPI(0))
        console->openLibrary(kConsoleLibrary);
}
