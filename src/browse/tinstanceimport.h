#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QFile;
class QIODevice;
class TBaseTypeInfo;
class Tdm;
namespace qv::xml {
class XmlDocument;
}

// What the import keeps beside one base type read from an export folder.
class TImportInfo : public QObject {
public:
    TImportInfo();
    ~TImportInfo() override;

    // Attribute alias -> the open read-only stream of its ".dat" file for the instance being saved.
    QHash<QString, QFile *> OpenStreams;
    // The instance files of the type folder (every "*.xml" file but the type's own), sorted.
    QStringList Files;
    // The database's description of the type of the same alias, set by the check.
    std::unique_ptr<TBaseTypeInfo> DbType;
    // The file of the instance being saved.
    QString CurrentFile;
    // The type folder relative to the import root as found on disk, and the name of its type file.
    QString Folder;
    QString TypeFile;

    void CloseStreams();
};

// One base type listed by the scan: its description read from the folder, whether the user chose it,
// and the check's status (0 not checked, 1 does not match, 2 matches) with the error text.
struct TImportType {
    std::unique_ptr<TBaseTypeInfo> Info;
    bool Checked = true;
    int Status = 0;
    QString Error;

    TImportInfo &Import() const;
    bool Importable() const { return Checked && Status == 2; }
};

// Loads instances from an export folder into the current database as new instances. The scan lists
// the base types found at any depth of the folder (a folder <name> holding <name>.xml, letter case
// aside); the check compares each with the database's type of the same alias; the run saves every
// instance file of the chosen, matching types through the data module, with its binary values read
// from the ".dat" files, its links and pictures remapped to the new ids and linked instances imported
// first: a link's target is looked for only among the files of the type its attribute links to, and
// targets are followed on a work list, so a chain of links of any length imports alike. Questions,
// messages, progress and event pumping go through the callbacks (the standard boxes by default), so it
// runs without a window in tests.
//
// Files come from outside: documents with a document type declaration are refused (no entities at
// all), so are documents nested or sized past the limits of outside documents (safexml.h, before any
// tree is built, with the file and line named), attribute aliases that could name another folder are
// refused, and no path leaves the root.
class TInstanceImport {
public:
    explicit TInstanceImport(Tdm &Data);
    ~TInstanceImport();
    TInstanceImport(const TInstanceImport &) = delete;
    TInstanceImport &operator=(const TInstanceImport &) = delete;

    // Lists the base types of the folder (sorted by name). Errors of a type folder go to ShowError and
    // the scan goes on.
    void Scan(const QString &Folder);
    // Checks every listed type; unchecked types get status 0.
    void Check();
    // Compares the imported type with the database's type of the same alias; false with ErrorText set
    // when they do not match. Other failures are shown and give false.
    bool CheckBaseType(TBaseTypeInfo &Imported, QString &ErrorText);
    // Imports every file of the importable types. Returns the final message (also added to the log).
    QString Start();

    // Pumps events and answers StopRequested.
    bool CheckStop();
    // The stop button: asks once whether to stop.
    void RequestStop();

    // The stream of a binary value of the instance being saved; none when there is no ".dat" file.
    QIODevice *StreamFor(const QString &AttribAlias);

    // Reads an XML file from outside: refused when it holds a document type declaration. Raises with
    // the parser's reason.
    static void LoadExternalXml(const QString &Path, qv::xml::XmlDocument &Doc);
    // Raises for an attribute alias that cannot be a folder name inside the type folder.
    static void CheckAttribAlias(const QString &Alias);
    // The identifier of a value kind as the check's texts use it ("btFloat" ... "btString").
    static QString KindIdentifier(int Kind);

    int Count() const { return static_cast<int>(Types.size()); }

    // Callbacks.
    std::function<bool(const QString &Text, const QString &Caption)> AskYesNo;
    std::function<void(const QString &Text)> ShowError;
    std::function<void(const QString &Text)> ShowWarning;
    std::function<void(const QString &Text)> ShowInfo;
    std::function<void()> ProcessEvents;
    // Progress of the scan, the check and the run (0..100), the type and instance under way.
    std::function<void(int Percent)> OnProgress;
    std::function<void(const QString &Text)> OnType;
    std::function<void(const QString &Text)> OnInstance;
    std::function<void(qint64 Position, qint64 Total)> OnBinaryProgress;
    std::function<QDateTime()> Now;

    // State.
    std::vector<std::unique_ptr<TImportType>> Types;
    QString ImportRoot;
    QStringList IdMap;
    QStringList Log;
    int Total = 0;
    int Processed = 0;
    int Skipped = 0;
    // Errors shown or logged in the run: instances that failed and links added after a save that failed.
    int Errors = 0;
    bool Running = false;
    bool StopRequested = false;
    bool CheckDone = false;
    bool NoDialogs = false;
    TImportType *CurrentType = nullptr;

private:
    struct PendingLink {
        QString LinkingId;    // old id of the instance that holds the link
        int IdBaseType = 0;   // its database type
        QString Alias;        // the related attribute
        QString TargetId;     // old id of the linked instance
        QString File;         // the file of the instance that holds the link, and its type
        TImportType *Type = nullptr;
    };

    void scanFolder(const QString &Relative);
    void importType(TImportType &Type);
    // Imports the file and, before it, the files of the instances it links to that are not imported yet.
    void importFile(const QString &FileName, TImportType &Type);
    // The first step of a file: false when there is nothing to do (stopped, under way, mapped already);
    // otherwise the file is marked under way and announced.
    // Sets the bar and the label to the file under way; answers the label's text.
    QString showProgress(const QString &FileName, TImportType &Type);
    bool beginFile(const QString &FileName, TImportType &Type);
    // The second step: the file saved, counted and mapped, and the links waiting for it added.
    void finishFile(const QString &FileName, TImportType &Type);
    // The files to import before this one: the link targets that are neither mapped nor under way, each
    // looked up only among the files of the type its attribute links to.
    std::vector<std::pair<QString, TImportType *>> linkTargets(const QString &FileName, TImportType &Type);
    // The id -> file index of the importable types, by lower-case alias, made at the start of a run.
    void indexFiles();
    // An error of the instance of the file: logged, counted and, with dialogs, asked whether to go on.
    void reportError(const QString &FileName, TImportType &Type, const QString &Error);
    int saveFile(const QString &FileName, TImportType &Type);
    void addPendingLinks(const QString &TargetId, int NewId);
    QString logTime() const;
    QString typeFolder(const TImportType &Type) const;
    // The file of a binary value: <type folder><alias>/<old id>.dat; raises when the alias cannot name a
    // folder, or the file is missing or lies outside the type's folder (CanonicalFolder).
    static QString valueFile(const QString &Folder, const QString &CanonicalFolder, const QString &Alias,
                             const QString &OldId);

    Tdm &m_data;
    QString m_canonicalRoot;
    int m_scanErrors = 0;      // type folders of the scan whose description failed
    QSet<QString> m_handled;   // old ids whose file was handled in this run
    QSet<QString> m_underWay;  // old ids whose import has begun and not ended
    std::vector<PendingLink> m_pending;
    QHash<QString, QHash<QString, std::pair<QString, TImportType *>>> m_filesById;
};
