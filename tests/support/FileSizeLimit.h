#pragma once
#include <QtGlobal>
#include <sys/resource.h>

// Files this process writes may grow to at most that many bytes while the
// object lives, as on a full disk; a longer write fails instead of ending
// the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_before{};
};
