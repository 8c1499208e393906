#pragma once
#include <QString>

// File steps of backup and restore, made while the connection is closed.
namespace DatabaseFiles {

enum class CopyResult {
    Copied,
    Failed,
    // The database file itself is damaged: no sound copy can be made of it.
    SourceDamaged,
};

// Writes a consistent copy of the database file at source to target,
// replacing a file of that name only with a copy that passes the database's
// own check. The copy is taken through the database itself, so changes the
// other program still holds in its write-ahead log are in it too; a failed or
// damaged copy leaves target as it was.
CopyResult snapshot(const QString &source, const QString &target);

// Puts a copy of from in place of target in one rename, so that a failed
// copy leaves target as it was; false when it fails.
bool replaceWithCopy(const QString &from, const QString &target);

// True when the file at path may replace the live data: it passes the
// database's integrity check, holds the system's tables in shapes the
// programs can work with (SystemSchema::unfitPart) and at least one
// operator, so someone can still log in, and the programs' start can make
// its own tables beside them. Reads it on a connection of its own and
// writes nothing, also not beside it.
bool canRestoreFrom(const QString &path);

// True while some connection still works on the database file: its
// write-ahead log exists although ours is closed. A copy over the file
// would then mix that log with another database.
bool isOpenElsewhere(const QString &path);

// Both name the same existing file or folder.
bool sameEntry(const QString &a, const QString &b);

// The pause before and after a copy, so the engine has let go of the file.
void pauseForFileRelease();

}
