#pragma once

#include <QString>

#include <memory>

class QTemporaryFile;

namespace qv::grid {

// A file written under a temporary name in the target's folder and moved onto the target only when it
// is complete, so that a failed write leaves an existing target as it was. Without commit() the
// temporary file is removed.
class GridFileReplacement {
public:
    // Raises qv::Exception with the system's text when the folder cannot take a new file.
    explicit GridFileReplacement(const QString &target);
    ~GridFileReplacement();
    GridFileReplacement(const GridFileReplacement &) = delete;
    GridFileReplacement &operator=(const GridFileReplacement &) = delete;

    // The temporary file's path, for writers that open the file themselves.
    QString tempPath() const;
    // Writes bytes to the temporary file (appending); raises on failure.
    void write(const QByteArray &bytes);
    // Moves the temporary file onto the target (replacing it); raises on failure.
    void commit();

private:
    QString m_target;
    std::unique_ptr<QTemporaryFile> m_file;
};

} // namespace qv::grid
