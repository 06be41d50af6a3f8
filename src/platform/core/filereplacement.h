#pragma once

#include <QString>

#include <functional>
#include <memory>

class QByteArray;
class QFile;
class QTemporaryFile;

namespace qv {

// A file written under a temporary name in its target's folder and moved onto the target only when it
// is whole, so that a failed or abandoned write leaves the file that was there as it was and no piece of
// the new one: without commit() the temporary file goes. A file that replaces another keeps that file's
// permissions; a new one gets those of any file made there (0666 less the umask).
//
// The data is not waited for on the disk (no fdatasync): the rename alone keeps the old file from a
// failed write, and that wait costs tens of milliseconds a file; a caller that wants its files on the
// disk syncs once for all of them.
class FileReplacement {
public:
    struct Options {
        // A target that is a symbolic link keeps pointing where it did: the file it names is replaced.
        // Without it the link itself is replaced by the file.
        bool followSymLink = false;
        // commit() starts the disk's writeback of a large file, without waiting for it, so that a sync
        // after many files finds little left to write.
        bool startWriteback = false;
        // The texts of the failures, given the system's reason: the temporary file could not be made,
        // or not written, closed or moved onto the target. By default both say
        // "Не удалось записать файл "<target>": <reason>".
        std::function<QString(const QString &reason)> cannotCreate;
        std::function<QString(const QString &reason)> cannotWrite;
    };

    // Makes the temporary file; raises qv::Exception with the cannotCreate text when the folder does not
    // take it.
    explicit FileReplacement(const QString &target);
    FileReplacement(const QString &target, Options options);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // The file commit() replaces: the target made absolute, or the file a followed link names.
    const QString &target() const { return m_target; }
    // The temporary file's path, for writers that open the file themselves.
    QString tempPath() const;
    // The temporary file, open for writing, for writers that take a device.
    QFile &device();

    // Appends bytes to the temporary file; raises with the cannotWrite text on failure.
    void write(const QByteArray &bytes);
    // Closes the temporary file and moves it onto the target in one step; raises with the cannotWrite
    // text on failure, leaving the target as it was.
    void commit();

private:
    [[noreturn]] void fail(const std::function<QString(const QString &)> &text, const QString &reason) const;
    [[noreturn]] void failWithErrno(const std::function<QString(const QString &)> &text, int error) const;

    QString m_target;
    Options m_options;
    std::unique_ptr<QTemporaryFile> m_file;
};

// Why a file could not be written, from the system's error number: the user's own words for the failures a
// user can mend (a full disk, a quota, a read-only disk, no rights), else the system's text.
QString fileWriteReason(int error);

// Writes bytes to path through a FileReplacement: the file at path is replaced only by the whole new
// content; raises qv::Exception ("Не удалось записать файл "<path>": <reason>", or the options' texts)
// and leaves no piece of the new file when it cannot be written.
void writeFileWhole(const QString &path, const QByteArray &bytes, FileReplacement::Options options = {});

// Flushes and closes a file written in place (a private working file that must keep its name and
// permissions) and raises qv::Exception, with text(reason) or "Не удалось записать файл "<name>":
// <reason>", when any of its writes, the flush or the close failed: a buffered write that did not fit on
// the disk shows only here.
void closeWrittenFile(QFile &file, const std::function<QString(const QString &reason)> &text = {});

} // namespace qv
