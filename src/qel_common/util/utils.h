#pragma once

// General utilities shared by the whole system: variant conversions, the ISO date text of the XML
// documents, durations, spreadsheet columns, small text helpers, files and folders, system names.

#include <QBuffer>
#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QWidget;

namespace qv {
class Component;
}

// ---- Variants and numbers ----

// Default for Null and Unassigned; otherwise the value as an integer, Default when it is none.
int VarToIntDef(const QVariant &value, int defaultValue);
// Default for Null; a string through StrToIntDef; Unassigned gives 0; others converted; Default on failure.
int VarStrToIntDef(const QVariant &value, int defaultValue);
bool VarIsNullOrEmpty(const QVariant &value);
// Integer text (optional sign, decimal or "$"/"0x" hexadecimal, leading blanks) or Default.
int StrToIntDef(const QString &text, int defaultValue);

// ---- Dates and durations ----

// "yyyy-mm-ddThh:nn:ss.zzz"
QString DateToIsoText(const QDateTime &value);
// A date-time from the ISO text (date alone, with hours and minutes, with seconds, with milliseconds after
// '.' or ','); Null when the text is no date. With showError the error box says so.
QVariant IsoTextToDate(const QString &text, bool showError = false);
// Whole seconds between the two moments as Russian text ("1 ч, 0 мин, 0 сек").
QString FormatDuration(const QDateTime &start, const QDateTime &finish);

// ---- Text helpers ----

bool IsBlankText(const QString &text);
// The text in the console's code page (866).
QByteArray TextToOem(const QString &text);
int MaxStringLength(const QStringList &list);
// A new buffer holding the text's UTF-8 bytes, open for reading at position 0.
std::unique_ptr<QBuffer> TextToStream(const QString &text);
// Path with the folder separator appended when it is not empty and does not end with one.
QString AddBackslash(const QString &path);
// Prefix followed by the first number from 1 that names none of owner's components (without case).
QString UniqueComponentName(const qv::Component *owner, const QString &prefix);
// Spreadsheet columns: "A" = 1 ... "IV" = 256; 0 for other lengths. Letters are not upper-cased.
int ColumnLettersToIndex(const QString &letters);
// 1 ... 256 give "A" ... "IV"; other numbers give an empty text.
QString ColumnIndexToLetters(int index);

// ---- Files and folders ----

// File attribute bits as the listing routines report and filter them.
enum FileAttribute {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F
};

// Base of objects that a TObjectStringList owns.
class TListObject {
public:
    virtual ~TListObject();
};

// Details of one listed file.
class TFileListInfo : public TListObject {
public:
    QString FileName;    // the listed name with its relative prefix
    QDateTime Date;      // modification time stamp
    int Attributes = 0;  // FileAttribute bits
    quint32 Size = 0;    // low 32 bits of the size
};

// A string list that owns the objects of its lines.
class TObjectStringList {
public:
    int Count() const { return int(m_items.size()); }
    QString Strings(int index) const;
    TListObject *Objects(int index) const;
    int Add(const QString &text, std::unique_ptr<TListObject> object = nullptr);
    // Frees the line's object; raises "Индекс списка вышел за границы (%d)" for a bad index.
    void Delete(int index);
    void Clear();
    QStringList toStringList() const;

private:
    void checkIndex(int index) const;
    struct Item {
        QString text;
        std::unique_ptr<TListObject> object;
    };
    std::vector<Item> m_items;
};

// Size of the first file that matches the name (wildcards allowed); 0 when none.
qint64 FileSize64(const QString &fileName);
// The desktop's description of files with that extension ("." included); empty for an empty extension.
QString FileTypeName(const QString &ext);
// Creates or overwrites the file with the text (UTF-8); with append and an existing file, adds a line
// break and the text at its end. Raises qv::Exception when the file cannot be written.
void WriteTextFile(const QString &fileName, const QString &text, bool append);
// The largest text file (a script, a program text) read whole when a user names one.
constexpr qint64 TextFileLimit = 64 * 1024 * 1024;
// The whole file as text (UTF-8): a regular file of at most TextFileLimit bytes. Raises qv::Exception naming
// the file and why otherwise.
QString ReadTextFile(const QString &fileName);
// A new empty file with a unique name in folder (the temporary folder when empty), named from the first
// three characters of prefix and a hexadecimal number (unique, or one picked here when unique is 0),
// extension ".tmp". False, with fileName emptied, when no file could be made.
bool CreateTempFileName(const QString &folder, const QString &prefix, QString &fileName, unsigned unique = 0);
// The version text of the program file; "< No Data Available >" for files without one.
QString FileVersionText(const QString &fileName);
// Empties list and adds every entry matching mask whose name does not start with "."; with fullPaths
// the folder part of mask is kept in front of each name.
void ListFiles(const QString &mask, QStringList &list, bool fullPaths);
// Appends the entries matching mask (see the source for the rules); returns list's line count. Only
// regular files and folders are listed (links followed); a folder reached through a link only when it lies
// inside mask's folder, and each folder once.
int FindFiles(const QString &mask, int attr, TObjectStringList &list, bool dirsOnly, bool recurse, bool withInfo,
              const QString &prefix);
int FindAllFiles(const QString &mask, TObjectStringList &list, bool dirsOnly, bool recurse, bool withInfo);
// Appends every folder below folder (which ends with a separator) as relative paths, parents before
// their children; returns list's line count.
int ListSubfolders(const QString &folder, TObjectStringList &list);

// ---- System ----

// Memory figures in bytes; MemoryLoad in percent.
struct TMemoryStatus {
    quint32 Length = 0;
    quint32 MemoryLoad = 0;
    quint64 TotalPhys = 0;
    quint64 AvailPhys = 0;
    quint64 TotalPageFile = 0;
    quint64 AvailPageFile = 0;
    quint64 TotalVirtual = 0;
    quint64 AvailVirtual = 0;
};
void GetMemoryStatus(TMemoryStatus &status);

// Virtual key codes that IsKeyDown knows.
enum VirtualKey { VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12 };
// True while the key is held down (Shift, Ctrl and Alt).
bool IsKeyDown(int virtualKey);

QString GetComputerNameText();
QString GetUserNameText();
// The temporary folder with a trailing separator.
QString GetTempFolder();
// The folder of the system's shared libraries, without a trailing separator.
QString GetSystemFolder();
// The program file, then every shared object loaded into the process, in load order.
void ListLoadedModules(QStringList &list);

// Writes an ODBC data source for SQL Server through the FreeTDS driver into the user's data-source file
// (~/.odbc.ini, or $ODBCINI), or the system's (odbc.ini in $ODBCSYSINI or /etc) when systemDsn.
// Problems are reported in message boxes, as the ODBC tools do.
void RegisterSqlServerDsn(const QString &dsn, const QString &server, const QString &database, const QString &lastUser,
                          const QString &description, bool trusted, bool systemDsn, bool overwrite);
