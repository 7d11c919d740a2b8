#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What the command line asked for.
struct TOrbixHostOptions
{
    QString bundle; // the editor's bundle folder
    QString session; // load at start when present, save at the end
    QString script; // scripted mode: run these commands, then quit
    int linkRate = 0; // the simulated console's link in bytes per second; 0: no limit
    bool help = false;
};

// Parses the arguments after the program name; an error text for a bad argument.
std::optional<TOrbixHostOptions> parseOrbixHostArguments(const QStringList &arguments, QString *error);
QString orbixHostUsage();

// The host application: loads the editor component from its bundle as a host does,
// connects it to the host's MIDI with the simulated console on the far side, shows its
// page in a host window, runs the host's event loop, and shuts down in the host's order.
class COrbixHost
{
public:
    explicit COrbixHost(TOrbixHostOptions options);
    ~COrbixHost();
    COrbixHost(const COrbixHost &) = delete;
    COrbixHost &operator=(const COrbixHost &) = delete;

    // The process exit code: 0 done, 1 a failed script or session, 2 the editor could
    // not be started.
    int run();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
