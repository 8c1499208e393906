#pragma once
#include <QString>
#include <QTemporaryDir>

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

// The committed content of a chosen backup, made ready to replace the live
// data. The chosen file and its log files are copied into a private folder
// and opened there, so the database takes in what the write-ahead log holds
// and rolls back an unfinished transaction of a hot journal on the copy
// only; the chosen files stay byte for byte. The copy must pass the
// database's integrity check, hold the system's tables in shapes the
// programs can work with (SystemSchema::unfitPart) and at least one
// operator, so someone can still log in, let the programs' start make its
// own tables beside them, and hold nothing that runs on the programs'
// writes (SystemSchema::behaviourPart). The private folder goes with the
// object.
class RestoreCopy {
public:
    enum class State {
        Fit,
        // The file is no backup the programs may take.
        Unfit,
        // No private copy could be made (the disk is full, say).
        Failed,
    };

    explicit RestoreCopy(const QString &chosen);
    RestoreCopy(const RestoreCopy &) = delete;
    RestoreCopy &operator=(const RestoreCopy &) = delete;

    State state() const { return m_state; }
    // Puts the checked content in place of target, written through the
    // database at the system's page size, as replaceWithCopy does; false
    // when it fails or the content is not fit.
    bool replace(const QString &target) const;

private:
    // The chosen file and the log files beside it, at copy.
    static bool copyWithLogs(const QString &chosen, const QString &copy);
    // Opens the copy, checks it and writes its committed content to ready.
    static State recover(const QString &copy, const QString &ready);

    QTemporaryDir m_folder;
    QString m_ready;
    State m_state = State::Failed;
};

// True when the file at path may replace the live data (RestoreCopy).
// Writes nothing beside it.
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
