#pragma once
#include <QString>
#include <memory>

class QIODevice;
class QTemporaryFile;

// A file written under a temporary name beside the file it is to replace.
// The old file stays as it was, byte for byte, until the new one is
// complete and on the disk; a write that fails or is given up leaves no
// trace. Every save and export of the programs writes through it.
//
// A folder that takes no new file but holds a file that may be written gets
// that file overwritten in place instead: the new content is made whole in
// the temporary folder first, and the old bytes are put back should the
// overwrite fail.
class ReplacingFile {
public:
    // target: the file to be written; links are followed, link by link, to
    // the file they end at, which is the one written.
    explicit ReplacingFile(const QString &target);
    // Removes the temporary file unless it has replaced the target.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Creates the temporary file; false when the target's folder takes no
    // new file and the target cannot be overwritten, when the target itself
    // may not be written, or when its links lead nowhere.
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

    // The file written: the target with its links followed.
    QString target() const { return m_target; }
    // Why open() refused when the name itself is at fault (links that end at
    // no file or go round in a circle); otherwise the caller's own message.
    QString refusal(const QString &otherwise) const { return m_refusal.isEmpty() ? otherwise : m_refusal; }

private:
    bool openInPlace();
    bool overwriteInPlace();

    QString m_target;
    QString m_refusal;
    std::unique_ptr<QTemporaryFile> m_file;
    // The target, open for writing, when it is overwritten in place.
    int m_inPlace = -1;
    bool m_overwrites = false;
    bool m_finished = false;
    bool m_written = false;
};
