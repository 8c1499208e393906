#pragma once
#include <QFileDevice>
#include <QString>

// While it lives, the folder takes no new file from this process, though the
// named file in it may still be written: the folder is made readable and
// searchable only, the file writable by everyone, and root, which creates
// files anywhere, acts as nobody meanwhile.
class FolderWithoutNewFiles {
public:
    FolderWithoutNewFiles(const QString &folder, const QString &file);
    ~FolderWithoutNewFiles();
    FolderWithoutNewFiles(const FolderWithoutNewFiles &) = delete;
    FolderWithoutNewFiles &operator=(const FolderWithoutNewFiles &) = delete;

    // False when this process could still create a file there.
    bool takesNoNewFile() const;

private:
    QString m_folder;
    QString m_file;
    QFileDevice::Permissions m_folderPermissions;
    QFileDevice::Permissions m_filePermissions;
    bool m_actedAsNobody = false;
};
