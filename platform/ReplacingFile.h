#pragma once
#include <QString>
#include <memory>

class QIODevice;
class QTemporaryFile;

// A file written under a temporary name beside the file it is to replace.
// The old file stays as it was, byte for byte, until the new one is
// complete and on the disk; a write that fails or is given up leaves no
// trace. Every save and export of the programs writes through it.
class ReplacingFile {
public:
    // target: the file to be written; a link is followed to the file it names.
    explicit ReplacingFile(const QString &target);
    // Removes the temporary file unless it has replaced the target.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Creates the temporary file; false when the target's folder takes no
    // new file or the target itself may not be written.
    bool open();
    // Where the new content goes, once open.
    QIODevice &device();
    // Ends the writing: everything written goes to the disk and the
    // temporary file is closed; false when any of it could not be written.
    bool finish();
    // Gives the new file the target's name, the old file's permissions (a
    // new file's are the usual ones) and ends the temporary one; finishes
    // first when that was not done. False when the target is left as it was.
    bool replace();

    QString target() const { return m_target; }

private:
    QString m_target;
    std::unique_ptr<QTemporaryFile> m_file;
    bool m_finished = false;
    bool m_written = false;
};
