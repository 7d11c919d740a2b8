#pragma once

#include <cstdio>
#include <cstring>
#include <string>

// The machine's load average as /proc/loadavg gives it, printed beside each figure.
inline std::string loadAverage()
{
    char line[128] = "?";
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(line, sizeof line, f))
            line[0] = 0;
        std::fclose(f);
        line[std::strcspn(line, "\n")] = 0;
    }
    return line;
}
