#pragma once
#include <QString>

// A pragma of democnn set for the object's life; its value before comes
// back with the object, after a failure too.
class ConnectionPragma {
public:
    ConnectionPragma(const QString &name, const QString &value);
    ~ConnectionPragma();
    ConnectionPragma(const ConnectionPragma &) = delete;
    ConnectionPragma &operator=(const ConnectionPragma &) = delete;

private:
    QString m_name;
    QString m_previous;
};

// While one lives, a write transaction of democnn that replaces a whole
// statement lets the other program in sooner: its commit does not wait for
// the disk. A power cut may take such a commit back, never damage the file;
// whoever must be sure of it calls syncWriteAheadLog() once the lock is let
// go. The pages it frees are overwritten with zeros as by every other write:
// the statements are customers' purchases.
class ShortLockWrites {
public:
    ShortLockWrites();

private:
    ConnectionPragma m_unsynced;
};

// After a build or a save: the pages it freed, zeros now, replace their
// earlier content in the file at once, not at some later checkpoint. The
// log is not emptied here: a million-line write that follows would have to
// grow it again while holding the lock, and its frames overwrite the log's
// earlier ones.
void writeFreedPagesIntoFile();

// After statements were deleted: their pages are zeros in the file, and
// the write-ahead log, which still holds them as earlier commits wrote
// them, is copied in and emptied, now or, while the other program reads,
// as soon as its read ends (LogEmptying).
void forgetDeletedRows();
