#pragma once
#include <cstdio>
#include <cstring>

// The one argument of a tool that writes one new file: its path. "-h" and
// "--help" print the usage; any other argument that starts with "-" is an
// option the tool does not know, refused rather than taken as a file name
// (a file whose name starts with "-" is given as "./-name").
// Returns the path, or nullptr with *status holding the exit status.
inline const char *outputPathArgument(int argc, char **argv, const char *usage, int *status)
{
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::printf("usage: %s\n", usage);
        *status = 0;
        return nullptr;
    }
    if (argc == 2 && argv[1][0] == '-')
        std::fprintf(stderr, "unknown option: %s\n", argv[1]);
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: %s\n", usage);
        *status = 1;
        return nullptr;
    }
    return argv[1];
}
