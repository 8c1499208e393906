#pragma once
#include <QFileDevice>
#include <QString>

// While it lives, the file cannot be written by this process: it is made
// read-only, and root, which writes any file, acts as nobody meanwhile (its
// folder is opened to everyone for that time). An empty path changes nothing.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString &path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

private:
    QString m_path;
    QFileDevice::Permissions m_permissions;
    QFileDevice::Permissions m_folderPermissions;
    bool m_actedAsNobody = false;
};

// While it lives, no file can be made, renamed or removed in the folder by
// this process (root acts as nobody meanwhile); files it already holds open
// are written as before.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

private:
    QString m_folder;
    QFileDevice::Permissions m_permissions;
    bool m_actedAsNobody = false;
};
