#pragma once

#include "metadata/trees/tselectinstancemodel.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QDomElement;
class Tdm;

// Writes chosen instances into an export folder that the import reads back:
//
//   <folder>/ZR2DATA<yymmdd>/<BaseTypeAlias>/<BaseTypeAlias>.xml          the base-type document
//   <folder>/ZR2DATA<yymmdd>/<BaseTypeAlias>/<IdInstance>.xml              the instance document
//   <folder>/ZR2DATA<yymmdd>/<BaseTypeAlias>/<BaseAttribAlias>/<IdInstance>.dat   a binary value
//
// together with the instances they link to when the user agrees. It asks its questions, shows progress
// and pumps events only through the callbacks below (each has a default that uses the standard boxes),
// so it runs on the user-interface thread with the stop button working, and in tests without a window.
// Folder and file names made from aliases are checked first: no path leaves the export root.
class TInstanceExport {
public:
    enum class TResult {
        Completed,   // every chosen instance was written
        Stopped,     // the user confirmed a stop; what was written stays
        NotReplaced, // the root existed and the user would not replace its files; nothing was written
    };

    explicit TInstanceExport(Tdm &Data);
    ~TInstanceExport();
    TInstanceExport(const TInstanceExport &) = delete;
    TInstanceExport &operator=(const TInstanceExport &) = delete;

    // The query that describes a linked instance (one row or none).
    static QStringList InfoSQL();
    // The root of one export: Folder (with a "/" added when it ends in none) + "ZR2DATA" + "yymmdd".
    static QString RootFor(const QString &Folder, const QDate &Date);
    // Raises an error naming the alias when it cannot serve as a folder or file name: empty, "." or
    // "..", or holding "/", "\" or a control character.
    static void CheckAlias(const QString &Alias);

    // Writes the chosen instances, in their order, into the root for Folder and the current date. A
    // failure (a folder or file that cannot be written, a failed download) is raised; a binary value
    // whose download failed or was stopped leaves no file.
    TResult Run(const QString &Folder, const std::vector<const TInstanceInfo *> &Chosen);

    // Pumps events; a stop that was asked for and not yet confirmed is put to the user: Yes confirms it
    // (with the warning "Экспорт данных прерван"), No takes the request back. True when stopped.
    bool CheckStop();
    // The stop button: the next stop check asks.
    void RequestStop() { StopRequested = true; }

    // Questions and messages: "Да"/"Нет" questions, the linked-object question (returns mrYes, mrNo,
    // mrCancel, mrNoToAll or mrYesToAll) and warnings.
    std::function<bool(const QString &Text)> AskYesNo;
    std::function<int(const QString &Text)> AskLink;
    std::function<void(const QString &Text)> ShowWarning;
    // Handles pending events (the stop button); QCoreApplication::processEvents by default.
    std::function<void()> ProcessEvents;
    // Progress: the status text, the chosen instance about to be written (Index from 0 of Count), and
    // the bytes of the binary value being downloaded (Position < 0 or Total 0: no download now).
    std::function<void(const QString &Text)> OnStatus;
    std::function<void(const TInstanceInfo &Info, int Index, int Count)> OnInstance;
    std::function<void(qint64 Position, qint64 Total)> OnBinaryProgress;
    // The date of the root; today by default.
    std::function<QDate()> Today;

    // The run's state.
    QString Root;
    QStringList ExportedInstances;
    QStringList ExportedTypes;
    // Linked ids passed over because the database describes no such instance.
    QList<int> UnknownLinks;
    // The linked-objects answer: 0 ask, 1 export all, -1 export none.
    int LinkMode = 0;
    bool StopRequested = false;
    bool StopConfirmed = false;

private:
    struct Stopped {};

    void stopPoint();
    void exportInstanceFiles(const TInstanceInfo &Info);
    void exportLinks(const TInstanceInfo &Info, const QDomElement &Element);
    void exportValue(const TInstanceInfo &Info, const QString &TypeDir, const QDomElement &Element);
    bool binaryProgress(qint64 Position, qint64 Total);
    std::optional<TInstanceInfo> findInstance(int IdInstance);
    // Makes the folder with its parents, noting those it makes.
    void makeFolder(const QString &Path);
    // Removes the folders the run made that are empty, the innermost first.
    void removeEmptyFoldersMade();

    Tdm &m_data;
    QSet<int> m_chosen;
    QStringList m_madeFolders; // outermost first
};
