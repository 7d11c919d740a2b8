#pragma once

#include <QString>

// The fixture plug-ins that tests/fixtures builds into the test plug-in folder.
namespace TestLib {

inline QString fixturePluginPath(const QString &file)
{
    return qEnvironmentVariable("ORBIX_TEST_PLUGIN_DIR") + '/' + file;
}

inline const QString kFixtureFull = QStringLiteral("liborbix_fixture_full.dylib");
inline const QString kFixtureSmall = QStringLiteral("liborbix_fixture_small.dylib");
inline const QString kFixtureNullFactory = QStringLiteral("broken/liborbix_fixture_nullfactory.dylib");
inline const QString kFixtureNoFactory = QStringLiteral("broken/liborbix_fixture_nofactory.dylib");
inline const QString kFixtureThrowingFactory = QStringLiteral("broken/liborbix_fixture_throwingfactory.dylib");
// The folder that holds the entries fixture alone.
inline const QString kFixtureEntriesFolder = QStringLiteral("entries");
// The folder that holds the menus fixture, whose entries the test scripts.
inline const QString kFixtureMenusFolder = QStringLiteral("menus");

} // namespace TestLib
