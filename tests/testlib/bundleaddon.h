#pragma once

// A plug-in of the bundle loaded with QLibrary, as the editor loads it, and its plug-in
// object made by its factory.

#include <igenericeditorplugininterface_orbix.h>

#include <QLibrary>
#include <QString>

namespace TestLib {

struct BundleAddOn
{
    explicit BundleAddOn(const char *fileName)
        : path(qEnvironmentVariable("ORBIX_BUNDLE_DIR") + QStringLiteral("/Resources/Plugins/")
               + QString::fromLatin1(fileName))
        , library(path)
    { }

    // Loads the library and makes the plug-in object; false with *error set when either fails.
    bool load(QString *error)
    {
        if (!library.load()) {
            *error = library.errorString();
            return false;
        }
        auto factory = reinterpret_cast<OrbixFactoryFunction>(library.resolve(kOrbixFactorySymbol));
        addOn = factory ? factory() : nullptr;
        if (!addOn)
            *error = QStringLiteral("%1: no plug-in object from its factory").arg(path);
        return addOn;
    }

    const QString path;
    QLibrary library;
    IGenericEditorPluginInterface_orbix *addOn = nullptr;
};

} // namespace TestLib
