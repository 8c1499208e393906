#pragma once
#include "support/ReadOnlyFile.h"

#include <QFileDevice>
#include <QString>

// While it lives, the folder takes no new file from this process, though the
// named file in it may still be written: the file is made writable by
// everyone before the folder is closed to new files (ReadOnlyFolder, under
// which root acts as nobody).
class FolderWithoutNewFiles {
public:
    FolderWithoutNewFiles(const QString &folder, const QString &file);

    // False when this process could still create a file there.
    bool takesNoNewFile() const;

private:
    // Set before the folder is closed and put back after it is open again,
    // while this process is root once more.
    class WritableByAll {
    public:
        explicit WritableByAll(const QString &file);
        ~WritableByAll();
        WritableByAll(const WritableByAll &) = delete;
        WritableByAll &operator=(const WritableByAll &) = delete;

    private:
        QString m_file;
        QFileDevice::Permissions m_permissions;
    };

    QString m_folderPath;
    WritableByAll m_file;
    ReadOnlyFolder m_folder;
};
