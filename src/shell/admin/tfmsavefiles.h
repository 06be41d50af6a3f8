#pragma once

#include "shell/datamodule/tinstanceexchange.h"

#include <QDialog>
#include <QString>

#include <exception>
#include <functional>

class QIODevice;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qv::data {
class DataSet;
}

// Downloads one binary value into Stream, telling Progress how it goes (the data module's
// LoadAttributeData with no size and no checksum in the program).
using TAttribDownload = std::function<void(int IdInstance, const QString &AttribAlias, QIODevice &Stream,
                                           const TDataProgressEvent &Progress)>;

// The small window "Сохранение данных" that writes the binary values listed in Files (columns
// IdInstance, FileName, BaseAttribAlias) into files of FolderPath, with one bar for the values and one
// for the bytes of the current value. The loop starts once the window shows and closes the window when
// it ends; the window cannot be closed before, only asked to stop, which takes effect at the next chunk.
//
// A file whose download fails or is stopped is deleted. A failure ends the loop; it is kept in Failure
// for the one who opened the window to raise after it closed.
class TfmSaveFiles : public QDialog {
    Q_OBJECT
public:
    TfmSaveFiles(qv::data::DataSet &Files, TAttribDownload Download, QWidget *parent = nullptr);

    QLabel *Label1;
    QProgressBar *pb1;
    QLabel *Label2;
    QProgressBar *pb2;
    QPushButton *Button1;

    // The target folder, ending in a folder separator.
    QString FolderPath;
    // The user agreed to stop.
    bool Cancelled = false;
    // The loop has ended.
    bool Done = false;
    // What ended the loop by an exception, or none.
    std::exception_ptr Failure;

    // Writes every listed value; see the class comment.
    void SaveAll();
    // Shows the bytes written so far of the current value; false once the user has agreed to stop.
    bool ShowFileProgress(QObject *Sender, int Number, const QString &AttribAlias, qint64 Total, qint64 Position);

    // The file in Folder for a stored name: the part after the last "/" or "\". Raises for a name
    // whose part is empty, "." or "..", so nothing is written outside Folder.
    static QString TargetFileName(const QString &Folder, const QString &FileName);

signals:
    // Sent at every progress call of a download, before pending events are handled.
    void fileProgress(qint64 Position);

protected:
    void showEvent(QShowEvent *event) override;
    // The close box, Esc and "Отмена": ask to stop while the loop runs, close once it has ended.
    void reject() override;

private:
    enum class OverwriteMode { Ask, Overwrite, Skip };

    void saveValue(const QString &Path, int IdInstance, const QString &AttribAlias);

    qv::data::DataSet &m_files;
    TAttribDownload m_download;
    bool m_started = false;
    // The current download was stopped by the progress answer.
    bool m_interrupted = false;
};
