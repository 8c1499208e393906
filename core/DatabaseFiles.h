#pragma once
#include <QString>

// File steps of backup and restore, made while the connection is closed.
namespace DatabaseFiles {

// Writes a consistent copy of the database file at source to target,
// replacing a file of that name. The copy is taken through the database
// itself, so changes the other program still holds in its write-ahead log
// are in it too; a failed copy leaves target as it was. False when it fails.
bool snapshot(const QString &source, const QString &target);

// Puts a copy of from in place of target in one rename, so that a failed
// copy leaves target as it was; false when it fails.
bool replaceWithCopy(const QString &from, const QString &target);

// True when path is a database of this system: it opens read-only on a
// connection of its own and holds the system's tables.
bool isSystemDatabase(const QString &path);

// True while some connection still works on the database file: its
// write-ahead log exists although ours is closed. A copy over the file
// would then mix that log with another database.
bool isOpenElsewhere(const QString &path);

// Both name the same existing file or folder.
bool sameEntry(const QString &a, const QString &b);

// The pause before and after a copy, so the engine has let go of the file.
void pauseForFileRelease();

}
