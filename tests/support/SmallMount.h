#pragma once
#include <QString>
#include <QTemporaryDir>

// A file system of its own, 1 MB of memory, mounted on a fresh folder while
// the object lives: it can be filled to the last byte or made read-only, as
// a full disk or a write-protected folder would be. Mounting needs root;
// without it mounted() is false and reason() says why.
class SmallMount {
public:
    SmallMount();
    ~SmallMount();
    SmallMount(const SmallMount &) = delete;
    SmallMount &operator=(const SmallMount &) = delete;

    bool mounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    // The folder, ending with "/".
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    QString file(const QString &name) const { return path() + name; }

    // Takes every byte left with a file of filling; false when it could not.
    bool fill();
    // Makes the file system read-only; false when it could not.
    bool makeReadOnly();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};
