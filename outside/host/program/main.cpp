/*
 * Turns the command line into options and runs the host with them; the exit code is 2 for bad
 * arguments, 0 for help, otherwise what run returns.
 */
#include "orbixhost.h"

#include <cstdio>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString error;
    const std::optional<TOrbixHostOptions> options = parseOrbixHostArguments(arguments, &error);
    if (!options) {
        std::fprintf(stderr, "orbix-host: %s\nTry 'orbix-host --help'.\n", qPrintable(error));
        return 2;
    }
    if (options->help) {
        std::fputs(qPrintable(orbixHostUsage()), stdout);
        return 0;
    }
    COrbixHost host(*options);
    return host.run();
}
