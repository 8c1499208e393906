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
