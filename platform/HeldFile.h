#pragma once
#include <QByteArray>
#include <QString>

#include <vector>

// A small file of this process's own: on disk for good once create()
// returns, so that a power cut keeps it, and held by this process until it
// removes the file or ends, however it ends. A file that no running process
// holds was left behind by one that ended before it could remove it.
class HeldFile {
public:
    HeldFile() = default;
    HeldFile(HeldFile &&other) noexcept;
    HeldFile &operator=(HeldFile &&other) noexcept;
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;
    // Lets the file go and leaves it on disk: the next takeLeftBehind finds it.
    ~HeldFile();

    // Writes the file whole under a temporary name, syncs it, renames it
    // into place and holds it. Throws AppError when any step fails; nothing
    // is left then.
    static HeldFile create(const QString &path, const QByteArray &content);
    // The folder's files whose names end with the suffix and that no running
    // process holds; this process holds them from now on. Files that never
    // got their name (their writer ended while writing) are removed.
    static std::vector<HeldFile> takeLeftBehind(const QString &folder, const QString &suffix);

    QString path() const { return m_path; }
    // Stops reading once past limit bytes: an oversized file comes back
    // longer than limit, never whole. Throws AppError when it cannot be read.
    QByteArray content(qsizetype limit) const;
    // Empties the file through the handle held, on disk once it returns: it
    // works while the folder can no longer be written. Throws AppError.
    void empty();
    // Gives the file a new name in its folder and lets it go. Throws AppError.
    void moveTo(const QString &path);
    // Removes the file for good and lets it go. Throws AppError when it cannot.
    void remove();

private:
    HeldFile(const QString &path, int fd) : m_path(path), m_fd(fd) {}
    void release();

    QString m_path;
    int m_fd = -1;
};
