/*
 * Imports instances from an export folder into the database in three steps that must run in order.
 * Scan walks every folder below the root and makes one type for each folder that holds a
 * description file named after it; Check compares each checked type with the database type of the
 * same alias and keeps that database type for the run. Start then saves the instance files of the
 * importable types. Files that an instance links to are saved before it, and a link that closes a
 * cycle is added to its holder once the target is saved. IdMap, which maps each old id to its new
 * id, ties the steps together, and binary values are streamed from their .dat files while an
 * instance is saved.
 */
#include "browse/tinstanceimport.h"
#include "browse/importremap.h"

#include "platform/core/commatext.h"
#include "platform/core/exception.h"
#include "platform/core/regularfile.h"
#include "platform/data/connection/dataerror.h"
#include "platform/richview/rvtags.h"
#include "platform/xml/xmldocument.h"
#include "platform/xml/safexml.h"
#include "qel_common/basetypemodel/tbasetypeinfo.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/util/utils.h"
#include "shell/errors/echeckerror.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Gives the file-scope helpers below tr() in the same translation context as the class.
struct ImportText {
    Q_DECLARE_TR_FUNCTIONS(TInstanceImport)
};

// "Name [alias]" in double quotes, as the check's and the run's texts name types and attributes.
QString importNamed(const QString &name, const QString &alias)
{
    // Passes "Name [alias]" to ImportQuoted; for example, name "Город" and alias "CITY" become the
    // quoted form of "Город [CITY]".
    return ImportQuoted(name + QStringLiteral(" [") + alias + u']');
}

// True when path (which must exist) lies below the folder base, symbolic links resolved.
bool importInside(const QString &path, const QString &canonicalBase)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing file counts as
    // outside. The "/" that is appended keeps "/exp2/a" from passing as inside "/exp", and the
    // base itself is not inside.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && !canonicalBase.isEmpty() && canonical.startsWith(canonicalBase + u'/');
}

// The old id is the file name without its last extension: "123.xml" gives "123", "a.b.xml" gives
// "a.b", and a name with no dot is returned whole.
QString importOldId(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

// True when any non-null property's alias passes the test; null entries in Props are passed over.
bool importHasProperty(const TSomeAttrib &attrib, const std::function<bool(const QString &)> &test)
{
    return std::any_of(attrib.Props.begin(), attrib.Props.end(),
                       [&](const std::unique_ptr<TAttribProperty> &p) { return p && test(p->PropertyAlias); });
}

// Closes the streams of the instance being saved and forgets it, also after a failure.
class TInstanceImportSaveGuard {
public:
    // Points the caller's current-type pointer at the type and records the file being saved, which
    // is how StreamFor finds the binary values of this instance.
    TInstanceImportSaveGuard(TImportType *&current, TImportType &type, const QString &fileName)
        : m_current(current), m_type(type)
    {
        m_current = &type;
        m_type.Import().CurrentFile = fileName;
    }
    // Runs on the normal return and when the save throws, so the files that StreamFor opened are
    // closed and CurrentType is cleared either way.
    ~TInstanceImportSaveGuard()
    {
        m_type.Import().CloseStreams();
        m_type.Import().CurrentFile.clear();
        m_current = nullptr;
    }
    TInstanceImportSaveGuard(const TInstanceImportSaveGuard &) = delete;
    TInstanceImportSaveGuard &operator=(const TInstanceImportSaveGuard &) = delete;

private:
    // A reference to the caller's pointer, so that clearing it here clears the importer's
    // CurrentType.
    TImportType *&m_current;
    TImportType &m_type;
};

// The <BaseType> element of a base type's description; throws when the document has no root or no
// such element.
QDomElement importBaseTypeElement(const qv::xml::XmlDocument &doc)
{
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        throw qv::Exception(ImportText::tr("В описании объекта отсутствует корневой элемент"));
    const QDomElement typeElement = root.firstChildElement(QStringLiteral("BaseType"));
    if (typeElement.isNull())
        throw qv::Exception(ImportText::tr("Не найден элемент описания объекта (<BaseType>)"));
    return typeElement;
}

} // namespace

TImportInfo::TImportInfo() = default;

// Deletes any value files still open.
TImportInfo::~TImportInfo()
{
    CloseStreams();
}

// OpenStreams owns its QFile objects: they are deleted first, and the map is then cleared so that
// no pointer to a deleted file remains.
void TImportInfo::CloseStreams()
{
    qDeleteAll(OpenStreams);
    OpenStreams.clear();
}

// Creates the import state lazily in the type's ImportInfo slot. The cast relies on that slot
// holding a TImportInfo, which is the only kind created in this file. The method is const, but it
// changes the state it reaches through Info.
TImportInfo &TImportType::Import() const
{
    if (!Info->ImportInfo)
        Info->ImportInfo = std::make_unique<TImportInfo>();
    return *static_cast<TImportInfo *>(Info->ImportInfo.get());
}

// Every callback defaults to the standard message boxes and event loop; tests replace them to run
// without a window.
TInstanceImport::TInstanceImport(Tdm &Data) : m_data(Data)
{
    AskYesNo = [](const QString &Text, const QString &Caption) { return ::AskYesNo(Text, Caption); };
    ShowError = [](const QString &Text) { ::ShowError(Text); };
    ShowWarning = [](const QString &Text) { ::ShowWarning(Text); };
    ShowInfo = [](const QString &Text) { ::ShowInfo(Text); };
    ProcessEvents = [] { QCoreApplication::processEvents(); };
    Now = [] { return QDateTime::currentDateTime(); };
}

TInstanceImport::~TInstanceImport() = default;

// Kinds 0 to 6 have names, and any other kind is shown as its number, so 9 gives "9".
QString TInstanceImport::KindIdentifier(int Kind)
{
    static const char *const names[] = {"btFloat", "btDate", "btBool", "btBlob", "btInt", "btText", "btString"};
    return Kind >= 0 && Kind < 7 ? QString::fromLatin1(names[Kind]) : QString::number(Kind);
}

void TInstanceImport::LoadExternalXml(const QString &Path, qv::xml::XmlDocument &Doc)
{
    // Files from outside: a document type declaration is refused before anything is parsed, so no
    // external entity is read and no entity of the file's own is expanded.
    qv::xml::loadOutsideFile(Doc, Path);
    // A file past the limits of outside documents is named, as the message alone does not say which.
    if (Doc.parseError().errorCode == qv::xml::XmlParseError::CodeLimit)
        throw ECheckError(ImportText::tr("Ошибка при загрузке XML документа.") + QStringLiteral("\r\n") +
                          QDir::toNativeSeparators(Path) + QStringLiteral(": ") + Doc.parseError().reason);
    CheckXMLDocument(Doc);
}

// Refuses an alias that could escape the type folder when it is used as a folder name. Any ".." is
// refused, even inside a name such as "a..b", and so are slashes, backslashes and control
// characters.
void TInstanceImport::CheckAttribAlias(const QString &Alias)
{
    bool bad = Alias.isEmpty() || Alias.contains(QLatin1String(".."));
    for (const QChar c : Alias)
        bad = bad || c == u'/' || c == u'\\' || c.category() == QChar::Other_Control;
    if (bad)
        throw qv::Exception(ImportText::tr("Псевдоним атрибута \"%1\" не может быть именем каталога").arg(Alias));
}

// Does not ask anything itself: it pumps events so that the stop button can call RequestStop, and
// then reports the flag.
bool TInstanceImport::CheckStop()
{
    if (ProcessEvents)
        ProcessEvents();
    return StopRequested;
}

// Asks only while no stop is set. Answering No leaves the flag false, so a later press asks again.
void TInstanceImport::RequestStop()
{
    if (!StopRequested)
        StopRequested = AskYesNo(ImportText::tr("Вы действительно хотите остановить импорт данных?"), QString());
}

QString TInstanceImport::logTime() const
{
    return ImportLogTime(Now());
}

// The value file is Folder + Alias + "/" + OldId + ".dat"; for example, ".../CITY/" with alias
// "PHOTO" and id "123" gives ".../CITY/PHOTO/123.dat". Existence is tested first so that a missing
// file gets its own message, since importInside would also reject it.
QString TInstanceImport::valueFile(const QString &Folder, const QString &CanonicalFolder, const QString &Alias,
                                   const QString &OldId)
{
    CheckAttribAlias(Alias);
    const QString path = Folder + Alias + u'/' + OldId + QStringLiteral(".dat");
    if (!QFileInfo::exists(path))
        throw qv::Exception(ImportText::tr("Не найден файл значения атрибута [%1]: %2").arg(Alias, QDir::toNativeSeparators(path)));
    if (!importInside(path, CanonicalFolder))
        throw qv::Exception(ImportText::tr("Файл %1 находится вне каталога типа").arg(QDir::toNativeSeparators(path)));
    return path;
}

QString TInstanceImport::typeFolder(const TImportType &Type) const
{
    // ImportRoot ends with "/" and Folder is relative to it, so the result is the type folder with
    // a trailing slash.
    return ImportRoot + Type.Import().Folder + u'/';
}

// ---- Scan ----

void TInstanceImport::Scan(const QString &Folder)
{
    // Separators are normalised and a trailing slash is added so that relative folder names can be
    // appended directly.
    ImportRoot = QDir::fromNativeSeparators(Folder);
    if (!ImportRoot.endsWith(u'/'))
        ImportRoot += u'/';
    CheckDone = false;
    Types.clear();
    // An empty canonical root means the folder does not exist; Scan then returns with no types.
    m_canonicalRoot = QFileInfo(ImportRoot).canonicalFilePath();
    // Resets the progress bar on every way out of Scan, including the early return and a
    // SilentAbort rethrown from scanFolder.
    struct ProgressReset {
        const std::function<void(int)> &progress;
        ~ProgressReset()
        {
            if (progress)
                progress(0);
        }
    } reset{OnProgress};
    if (m_canonicalRoot.isEmpty())
        return;
    // The root is seeded as visited, so a link that leads back to it is skipped.
    QSet<QString> visited{m_canonicalRoot};
    QStringList folders;
    // Every folder below the root at any depth; a symbolic link is followed only when it stays inside the
    // root, and no folder is visited twice (a link to a folder above would loop).
    std::function<void(const QString &)> collect = [&](const QString &relative) {
        const QDir dir(ImportRoot + relative);
        // Hidden folders are included, and the entries are sorted by name so that the order of
        // types with equal names is stable.
        const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QFileInfo &entry : entries) {
            const QString canonical = entry.canonicalFilePath();
            // Skips broken links, links that resolve outside the root, and folders already reached
            // by another path.
            if (canonical.isEmpty() || !canonical.startsWith(m_canonicalRoot + u'/') || visited.contains(canonical))
                continue;
            visited.insert(canonical);
            const QString sub = relative.isEmpty() ? entry.fileName() : relative + u'/' + entry.fileName();
            folders.append(sub);
            collect(sub);
        }
    };
    collect(QString());
    // A type folder whose description fails is shown by its error; a folder with none is said to be no
    // export at all.
    m_scanErrors = 0;
    for (int i = 0; i < folders.size(); ++i) {
        // One step per folder: with 4 folders the bar shows 25, 50, 75 and 100.
        if (OnProgress)
            OnProgress((i + 1) * 100 / int(folders.size()));
        scanFolder(folders.at(i));
    }
    // Warns only when nothing was found and no folder failed, because each failed folder has
    // already shown its own error.
    if (Types.empty() && m_scanErrors == 0 && ShowWarning)
        ShowWarning(ImportText::tr("В каталоге \"%1\" нет экспортированных данных: ни в нём, ни во вложенных каталогах "
                                   "нет каталога типа <имя> с описанием типа <имя>.xml")
                        .arg(QDir::toNativeSeparators(QDir::cleanPath(ImportRoot))));
    // Orders types by name, ignoring case; the stable sort keeps the scan order for equal names.
    std::stable_sort(Types.begin(), Types.end(), [](const auto &a, const auto &b) {
        return QString::compare(a->Info->BaseTypeName, b->Info->BaseTypeName, Qt::CaseInsensitive) < 0;
    });
}

void TInstanceImport::scanFolder(const QString &Relative)
{
    // The folder's last component names the type: "A/B/CITY" looks for "CITY.xml" in any letter
    // case.
    const QString name = Relative.mid(Relative.lastIndexOf(u'/') + 1);
    const QString wanted = name + QStringLiteral(".xml");
    const QDir dir(ImportRoot + Relative);
    // Folders written on Windows may differ in letter case from the type file's name.
    const QStringList xmlFiles = dir.entryList({QStringLiteral("*.xml"), QStringLiteral("*.XML"), QStringLiteral("*.Xml")},
                                               QDir::Files | QDir::Hidden, QDir::Name);
    QString typeFile;
    for (const QString &f : xmlFiles) {
        // The first case-insensitive match in name order becomes the type file.
        if (f.compare(wanted, Qt::CaseInsensitive) == 0) {
            typeFile = f;
            break;
        }
    }
    if (typeFile.isEmpty())
        return;
    const QString path = ImportRoot + Relative + u'/' + typeFile;
    // A failure here counts as a scan error and is shown, and scanning goes on with the next
    // folder; only SilentAbort ends the scan.
    try {
        if (!importInside(path, m_canonicalRoot))
            throw qv::Exception(ImportText::tr("Файл находится вне каталога с данными"));
        qv::xml::XmlDocument doc;
        LoadExternalXml(path, doc);
        const QDomElement typeElement = importBaseTypeElement(doc);
        auto type = std::make_unique<TImportType>();
        // The type is built from the description in the export, not from the database.
        type->Info = TBaseTypeInfo::CreateFromNode(typeElement);
        TImportInfo &info = type->Import();
        info.Folder = Relative;
        info.TypeFile = typeFile;
        QSet<QString> seen;
        // Every other XML file in the folder is taken as one instance file; repeats from
        // overlapping patterns are skipped.
        for (const QString &f : xmlFiles) {
            if (f == typeFile || seen.contains(f))
                continue;
            seen.insert(f);
            info.Files.append(f);
        }
        Types.push_back(std::move(type));
    } catch (const qv::data::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        // A qv::Exception gives its own message; any other exception gives what().
        const auto *own = dynamic_cast<const qv::Exception *>(&e);
        ++m_scanErrors;
        ShowError(ImportText::tr("Ошибка в файле ") + QDir::toNativeSeparators(path) + QStringLiteral(":\r\n") +
                  (own ? own->message() : QString::fromUtf8(e.what())));
    }
}

// ---- Check ----

void TInstanceImport::Check()
{
    // Status 0 means not checked, 1 means failed and 2 means passed. The division runs only when
    // count is above zero.
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        if (OnProgress)
            OnProgress((i + 1) * 100 / count);
        TImportType &type = *Types[std::size_t(i)];
        type.Error.clear();
        // An unchecked type gets status 0 with no error and is not compared.
        if (!type.Checked) {
            type.Status = 0;
            continue;
        }
        QString error;
        type.Status = CheckBaseType(*type.Info, error) ? 2 : 1;
        type.Error = error;
    }
    if (OnProgress)
        OnProgress(0);
    CheckDone = true;
}

// Returns false with ErrorText set on the first mismatch. The database type is stored in the
// import state before the comparison, so it stays even when the check fails.
bool TInstanceImport::CheckBaseType(TBaseTypeInfo &Imported, QString &ErrorText)
{
    ErrorText.clear();
    try {
        const int id = m_data.GetBaseTypeIdByAlias(Imported.BaseTypeAlias);
        // An id of zero or less means the database has no type with this alias.
        if (id <= 0) {
            ErrorText = ImportText::tr("Не найден базовый тип с псевдонимом ") + ImportQuoted(Imported.BaseTypeAlias);
            return false;
        }
        QString xml;
        m_data.GetBaseTypeXML(id, xml);
        qv::xml::XmlDocument doc;
        doc.loadXML(xml);
        const QDomElement typeElement = importBaseTypeElement(doc);
        if (!Imported.ImportInfo)
            Imported.ImportInfo = std::make_unique<TImportInfo>();
        auto &info = *static_cast<TImportInfo *>(Imported.ImportInfo.get());
        info.DbType = TBaseTypeInfo::CreateFromNode(typeElement);
        const TBaseTypeInfo &db = *info.DbType;

        // Each database base attribute present in the export must have the same data type, and one
        // absent from it must allow null. Attributes found only in the export are not checked
        // here; saveFile drops them with a log line.
        for (int i = 0; i < db.GetBaseAttribCount(); ++i) {
            const TBaseAttrib &a = *db.GetBaseAttrib(i);
            const int k = Imported.IndexOfBaseAttrib(a.Alias);
            if (k >= 0) {
                const TBaseAttrib &b = *Imported.GetBaseAttrib(k);
                if (a.DataType != b.DataType) {
                    ErrorText = ImportText::tr("Тип базового атрибута ") + importNamed(a.Name, a.Alias) + QStringLiteral(" (") +
                                KindIdentifier(a.DataType) + ImportText::tr(") не совпадает с типом импортируемого атрибута (") +
                                KindIdentifier(b.DataType) + u')';
                    return false;
                }
            } else if (!a.AllowNull) {
                ErrorText = ImportText::tr("Отсутствует обязательный атрибут ") + importNamed(a.Name, a.Alias);
                return false;
            }
        }
        // A derived attribute missing from the export is allowed; one present must link to the
        // same base type alias, ignoring case.
        for (int i = 0; i < db.GetDerivedAttribCount(); ++i) {
            const TDerivedAttrib &a = *db.GetDerivedAttrib(i);
            const int k = Imported.IndexOfDerivedAttrib(a.Alias);
            if (k < 0)
                continue;
            const TDerivedAttrib &b = *Imported.GetDerivedAttrib(k);
            if (a.BaseTypeDerivedAlias.compare(b.BaseTypeDerivedAlias, Qt::CaseInsensitive) != 0) {
                ErrorText = ImportText::tr("Связаный атрибут ") + importNamed(a.Name, a.Alias) +
                            ImportText::tr(" ссылается на базовый тип [") + a.BaseTypeDerivedAlias +
                            ImportText::tr("], а импортируемый атрибут ссылается на [") + b.BaseTypeDerivedAlias + u']';
                return false;
            }
        }
        return true;
    } catch (const qv::data::SilentAbort &) {
        throw;
    } catch (const qv::Exception &e) {
        ShowError(ImportText::tr("Ошибка проверки базового типа ") + importNamed(Imported.BaseTypeName, Imported.BaseTypeAlias) +
                  QStringLiteral(":\r\n") + e.message());
        return false;
    }
}

// ---- Run ----

QString TInstanceImport::Start()
{
    // Clears all per-run state, so a second Start does not reuse the ids or pending links of the
    // first.
    IdMap.clear();
    Total = 0;
    Processed = 0;
    Skipped = 0;
    Errors = 0;
    m_handled.clear();
    m_underWay.clear();
    m_pending.clear();
    bool aborted = false;
    for (const auto &type : Types) {
        // Total is the number of instance files in all importable types; files reached through
        // links already belong to these lists.
        if (type->Importable())
            Total += int(type->Import().Files.size());
    }
    // With nothing to import, no log is written and an empty message is returned.
    if (Total == 0) {
        ShowWarning(ImportText::tr("Нет типов данных готовых к импортированию"));
        return {};
    }
    StopRequested = false;
    Running = true;
    Log.clear();
    const QDateTime start = Now();
    QString message;
    // The final line and message, also after a failure.
    auto finish = [&] {
        const bool stopped = StopRequested || aborted;
        message =
            (stopped ? ImportText::tr("Импорт данных прерван.") : ImportText::tr("Импорт данных завершен.")) +
            ImportText::tr(" Обработано экземпляров: %1 из %2, пропущено: %3").arg(Processed).arg(Total).arg(Skipped) +
            (Errors > 0 ? ImportText::tr(", ошибок: %1").arg(Errors) : QString()) + ImportText::tr(". Затрачено: ") +
            FormatDuration(start, Now());
        Log.append(logTime() + QStringLiteral(" --- ") + message + QStringLiteral(" --- "));
        Running = false;
        if (stopped)
            ShowWarning(message);
        else
            ShowInfo(message);
    };
    // A SilentAbort ends the run quietly as stopped. Any other exception first writes the closing
    // line and clears Running, then propagates.
    try {
        indexFiles();
        for (const auto &type : Types) {
            if (StopRequested)
                break;
            if (type->Importable())
                importType(*type);
        }
    } catch (const qv::data::SilentAbort &) {
        aborted = true;
    } catch (...) {
        aborted = true;
        finish();
        throw;
    }
    finish();
    return message;
}

void TInstanceImport::importType(TImportType &Type)
{
    const TBaseTypeInfo &info = *Type.Info;
    if (OnType)
        OnType(ImportText::tr("Обрабатывается тип ") + ImportQuoted(info.BaseTypeName) + QStringLiteral(" [") +
               info.BaseTypeAlias + u']');
    Log.append(logTime() + u'\t' + ImportText::tr("Обработка базового типа ") + ImportQuoted(info.BaseTypeName) +
               QStringLiteral(" [") + info.BaseTypeAlias + u']');
    const QStringList files = Type.Import().Files;
    for (const QString &file : files) {
        // Stops between files; beginFile also checks, so linked files are not begun after a stop.
        if (StopRequested)
            break;
        importFile(file, Type);
    }
}

// Maps a lowercased type alias to old ids, and each old id to its file and type. linkTargets and
// the cycle check in saveFile both look targets up here.
void TInstanceImport::indexFiles()
{
    m_filesById.clear();
    for (const auto &type : Types) {
        if (!type->Importable())
            continue;
        // Lowercased so that aliases match without regard to case.
        QHash<QString, std::pair<QString, TImportType *>> &files = m_filesById[type->Info->BaseTypeAlias.toLower()];
        for (const QString &file : type->Import().Files) {
            // The first importable type of an alias and its first file of an id win.
            const QString id = importOldId(file);
            if (!files.contains(id))
                files.insert(id, {file, type.get()});
        }
    }
}

// Lists the files of this import that a file links to and that are neither under way nor already
// mapped. The list is empty for an unchecked type, for a file outside its folder, or for a file
// that cannot be read.
std::vector<std::pair<QString, TImportType *>> TInstanceImport::linkTargets(const QString &FileName, TImportType &Type)
{
    std::vector<std::pair<QString, TImportType *>> targets;
    TImportInfo &info = Type.Import();
    if (!info.DbType)
        return targets;
    const TBaseTypeInfo &db = *info.DbType;
    const QString path = typeFolder(Type) + FileName;
    if (!importInside(path, QFileInfo(typeFolder(Type)).canonicalFilePath()))
        return targets;
    qv::xml::XmlDocument doc;
    try {
        LoadExternalXml(path, doc);
    } catch (const qv::Exception &) {
        return targets; // the save reads the file again and reports why it failed
    }
    // A missing element yields a null element, and the loop below then does nothing.
    const QDomElement attributes = doc.documentElement()
                                       .firstChildElement(QStringLiteral("Instance"))
                                       .firstChildElement(QStringLiteral("attributes"));
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (!e.hasAttribute(QStringLiteral("DerivedAttribAlias")))
            continue;
        const int k = db.IndexOfDerivedAttrib(e.attribute(QStringLiteral("DerivedAttribAlias")));
        if (k < 0)
            continue;
        // Only the folder of the type that the attribute links to is looked at: a file of another type
        // with the same id is another instance.
        const QString targetAlias = db.GetDerivedAttrib(k)->BaseTypeDerivedAlias;
        const auto files = m_filesById.constFind(targetAlias.toLower());
        if (files == m_filesById.constEnd())
            continue;
        for (QDomElement link = e.firstChildElement(); !link.isNull(); link = link.nextSiblingElement()) {
            // Text that is not a number, or is zero, is ignored. The key is rebuilt from the
            // number, so "007" looks for the file "7.xml".
            const int old = StrToIntDef(link.text(), 0);
            if (old == 0)
                continue;
            const QString key = QString::number(old);
            // A target already under way (a cycle) or already mapped is not queued again.
            if (m_underWay.contains(key) || qv::IndexOfName(IdMap, key) >= 0)
                continue;
            const auto file = files->constFind(key);
            // A target linked twice is queued twice; beginFile skips the second entry because the
            // target is then under way or mapped.
            if (file != files->constEnd())
                targets.push_back(file.value());
        }
    }
    return targets;
}

void TInstanceImport::importFile(const QString &FileName, TImportType &Type)
{
    // The files that a file links to are imported before it, so that its links find their new ids. They
    // are followed on a work list, not by recursion, so that a chain of any length is imported alike:
    // an entry is first begun (marked under way, its link targets put on the list above it) and saved
    // once everything above it is done. After a stop nothing more is begun, and what was begun ends as
    // the save ends a stopped instance (counted, not saved).
    struct WorkItem {
        QString File;
        TImportType *Type;
        bool Begun;
    };
    // For A linking to B and B to C: A is begun and B is pushed, B is begun and C is pushed, C is
    // begun with no targets, and then C, B and A are saved in that order.
    std::vector<WorkItem> work{{FileName, &Type, false}};
    while (!work.empty()) {
        // This reference is used only before the pushes below, because push_back may reallocate
        // the vector and leave it dangling.
        WorkItem &item = work.back();
        if (!item.Begun) {
            if (!beginFile(item.File, *item.Type)) {
                work.pop_back();
                continue;
            }
            item.Begun = true;
            const auto targets = linkTargets(item.File, *item.Type);
            // The last link of the last attribute is imported first, as the links are resolved.
            for (const auto &[file, type] : targets)
                work.push_back({file, type, false});
            continue;
        }
        // Copied before pop_back destroys the element that item refers to.
        const WorkItem done = item;
        work.pop_back();
        finishFile(done.File, *done.Type);
    }
}

// Returns false, so the entry is dropped unsaved, after a stop, for an id that is under way, or
// for an id that is already mapped.
bool TInstanceImport::beginFile(const QString &FileName, TImportType &Type)
{
    if (StopRequested)
        return false;
    const QString oldId = importOldId(FileName);
    if (m_underWay.contains(oldId))
        return false;
    if (qv::IndexOfName(IdMap, oldId) >= 0) {
        // Mapped already: imported earlier in this run, or the user chose an existing instance for this
        // id while resolving a link. In the second case the file still counts, as skipped.
        if (!m_handled.contains(oldId)) {
            m_handled.insert(oldId);
            ++Processed;
            ++Skipped;
            Log.append(logTime() + QStringLiteral("\t\t") +
                       ImportText::tr("Экземпляр %1 не импортирован: вместо него выбран существующий экземпляр [%2]")
                           .arg(QDir::toNativeSeparators(Type.Info->BaseTypeAlias + u'/' + FileName),
                                qv::ValueOfName(IdMap, oldId)));
        }
        return false;
    }
    // Marked before its targets are listed, so a link back to this file is seen as a cycle rather
    // than queued.
    m_underWay.insert(oldId);
    Log.append(logTime() + QStringLiteral("\t\t") + showProgress(FileName, Type));
    return true;
}

QString TInstanceImport::showProgress(const QString &FileName, TImportType &Type)
{
    // For example, with 2 processed of 8 the bar shows 37; the max keeps a zero Total from
    // dividing by zero.
    if (OnProgress)
        OnProgress((Processed + 1) * 100 / std::max(Total, 1));
    const QString text = ImportText::tr("Обработка экземпляра: ") + QDir::toNativeSeparators(Type.Info->BaseTypeAlias + u'/' + FileName);
    if (OnInstance)
        OnInstance(text);
    return text;
}

void TInstanceImport::finishFile(const QString &FileName, TImportType &Type)
{
    const QString oldId = importOldId(FileName);
    // The files a chain of links led to were begun before the first of them is saved: the bar and the
    // label follow the saves, and the window is drawn (and its stop button heard) between them.
    showProgress(FileName, Type);
    // The result is not used here: a stop makes the save itself return 0.
    CheckStop();
    int newId = 0;
    QString error;
    bool aborted = false;
    try {
        newId = saveFile(FileName, Type);
    } catch (const qv::data::SilentAbort &) {
        aborted = true;
    } catch (const qv::Exception &e) {
        error = e.message();
        if (error.isEmpty())
            error = ImportText::tr("Неизвестная ошибка");
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // Every outcome maps the old id, failures and stops as "=0", so the file is never begun again
    // in this run and counts as skipped.
    m_underWay.remove(oldId);
    if (newId == 0)
        ++Skipped;
    ++Processed;
    IdMap.append(oldId + u'=' + QString::number(newId));
    m_handled.insert(oldId);
    if (!error.isEmpty())
        reportError(FileName, Type, error);
    // Links that waited for this instance are added now; with a new id of 0 they are only logged
    // as not filled.
    addPendingLinks(oldId, newId);
    // Rethrown only after the bookkeeping, so the aborted instance is counted before Start ends
    // the run.
    if (aborted)
        throw qv::data::SilentAbort();
}

// Every error is counted and logged. The question is asked only when dialogs are allowed and no
// stop is set, and answering No sets the stop.
void TInstanceImport::reportError(const QString &FileName, TImportType &Type, const QString &Error)
{
    ++Errors;
    Log.append(logTime() + ImportText::tr(" ОШИБКА: ") + Error);
    if (NoDialogs || StopRequested)
        return;
    const QString question = ImportText::tr("При импорте экземпляра ") +
                             ImportQuoted(QDir::toNativeSeparators(typeFolder(Type) + FileName)) +
                             ImportText::tr(" типа ") + importNamed(Type.Info->BaseTypeName, Type.Info->BaseTypeAlias) +
                             ImportText::tr(" произошла ошибка: ") + QStringLiteral("\r\n") + Error +
                             QStringLiteral("\r\n") + ImportText::tr("Продолжить импорт остальных данных?");
    if (!AskYesNo(question, ImportText::tr("Ошибка")))
        StopRequested = true;
}

// Returns the new id, or 0 when the instance is skipped after a stop or when resolving a link
// declines to go on. Any other failure is raised.
int TInstanceImport::saveFile(const QString &FileName, TImportType &Type)
{
    TImportInfo &info = Type.Import();
    if (!info.DbType)
        throw qv::Exception(ImportText::tr("Тип не проверен"));
    const TBaseTypeInfo &db = *info.DbType;
    const QString folder = typeFolder(Type);
    const QString path = folder + FileName;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (!importInside(path, canonicalFolder))
        throw qv::Exception(ImportText::tr("Файл %1 находится вне каталога типа").arg(QDir::toNativeSeparators(path)));
    const QString oldId = importOldId(FileName);

    qv::xml::XmlDocument doc;
    LoadExternalXml(path, doc);
    const QDomElement instance = doc.documentElement().firstChildElement(QStringLiteral("Instance"));
    if (instance.isNull())
        throw qv::Exception(ImportText::tr("Не найден элемент описания объекта (<Instance>)"));
    // The file is checked against its folder's type, and the save takes the type the file names: the two
    // must be the same type. (A file that names none is refused by the save.)
    const QString fileType = instance.attribute(QStringLiteral("BaseTypeAlias")).trimmed();
    // Compared without regard to case; the file's alias is cut to 100 characters in the message.
    if (!fileType.isEmpty() && fileType.compare(db.BaseTypeAlias, Qt::CaseInsensitive) != 0)
        throw qv::Exception(ImportText::tr("Экземпляр другого типа: [%1] в каталоге типа [%2]").arg(fileType.left(100), db.BaseTypeAlias));
    QDomElement attributes = instance.firstChildElement(QStringLiteral("attributes"));

    const QString objectName = QDir::toNativeSeparators(path);
    const TStopCheck stopCheck = [this] { return CheckStop(); };
    std::vector<std::pair<QDomElement, const TBaseAttrib *>> richTexts;
    std::vector<std::pair<QDomElement, const TBaseAttrib *>> imageMaps;

    // Attributes that the database type lacks are dropped, each with a log line.
    auto dropUnknown = [&](QDomElement &e, const QString &line) {
        attributes.removeChild(e);
        Log.append(logTime() + QStringLiteral("\t\t\t") + line);
    };
    // The children are collected first because the loop below removes some of them from the
    // attributes element.
    QList<QDomElement> elements;
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        elements.append(e);
    for (qsizetype i = elements.size() - 1; i >= 0; --i) {
        QDomElement e = elements.at(i);
        if (e.hasAttribute(QStringLiteral("BaseAttribAlias"))) {
            const QString alias = e.attribute(QStringLiteral("BaseAttribAlias"));
            const int k = db.IndexOfBaseAttrib(alias);
            if (k < 0) {
                dropUnknown(e, ImportText::tr("Атрибут [%1] отсутствует в базовом типе [%2] и не импортирован").arg(alias, db.BaseTypeAlias));
                continue;
            }
            e.setAttribute(QStringLiteral("action"), QString());
            const TBaseAttrib *attrib = db.GetBaseAttrib(k);
            bool ok = false;
            const qint64 size = e.attribute(QStringLiteral("size")).toLongLong(&ok);
            // A size of 1 or more marks a binary value: its file must exist inside the folder, or
            // the instance fails before anything is saved.
            if (ok && size >= 1) {
                // A binary value must come from its file; a missing file would save an empty value.
                valueFile(folder, canonicalFolder, alias, oldId);
            }
            if (importHasProperty(*attrib, [](const QString &p) { return IsStyleAliasProperty(p); }))
                richTexts.insert(richTexts.begin(), {e, attrib});
            else if (importHasProperty(*attrib, [](const QString &p) { return p == QLatin1String("NAVIGATION_MAP"); }))
                imageMaps.insert(imageMaps.begin(), {e, attrib});
        } else if (e.hasAttribute(QStringLiteral("DerivedAttribAlias"))) {
            const QString alias = e.attribute(QStringLiteral("DerivedAttribAlias"));
            const int k = db.IndexOfDerivedAttrib(alias);
            if (k < 0) {
                dropUnknown(e, ImportText::tr("Связанный атрибут [%1] отсутствует в базовом типе [%2] и не импортирован")
                                   .arg(alias, db.BaseTypeAlias));
                continue;
            }
            // Links to an instance whose import is under way (a cycle) are taken out here and added to
            // this instance once that one is saved; only a file of the type the attribute links to is
            // that instance.
            const auto targetFiles = m_filesById.constFind(db.GetDerivedAttrib(k)->BaseTypeDerivedAlias.toLower());
            // The next sibling is taken before a link may be removed, so the walk goes on past it.
            for (QDomElement link = e.firstChildElement(); !link.isNull();) {
                const QDomElement next = link.nextSiblingElement();
                const QString target = QString::number(StrToIntDef(link.text(), 0));
                if (m_underWay.contains(target) && targetFiles != m_filesById.constEnd() &&
                    targetFiles->contains(target)) {
                    // Records the holder's old id, its type, the attribute, the target's old id
                    // and the holder's file; addPendingLinks finds the holder's new id in IdMap
                    // once the target is saved.
                    m_pending.push_back({oldId, db.IdBaseType, alias, target, FileName, &Type});
                    e.removeChild(link);
                    Log.append(logTime() + QStringLiteral("\t\t\t") +
                               ImportText::tr("Связь атрибута [%1] с экземпляром [%2] будет добавлена после его сохранения")
                                   .arg(alias, target));
                }
                link = next;
            }
            // A false result skips the whole instance, which returns 0.
            if (!ResolveDerivedLinks(e, *db.GetDerivedAttrib(k), IdMap, &Log, db.IdBaseType, db.BaseTypeName,
                                     objectName, stopCheck, {}, NoDialogs))
                return 0;
        }
        if (CheckStop())
            return 0;
    }

    const QString instanceName = ImportQuoted(objectName) + ImportText::tr(" типа ") +
                                 importNamed(Type.Info->BaseTypeName, Type.Info->BaseTypeAlias);
    // Rich texts and image maps are remapped only after every link has been resolved, against the
    // same IdMap.
    for (auto &[element, attrib] : richTexts) {
        RemapRichTextImages(element, *attrib, IdMap, instanceName, &Log, stopCheck, NoDialogs);
        if (CheckStop())
            return 0;
    }
    for (auto &[element, attrib] : imageMaps) {
        RemapImageMapImages(element, *attrib, IdMap, instanceName, &Log, stopCheck, NoDialogs);
        if (CheckStop())
            return 0;
    }

    // The guard lives through the save, so StreamFor sees this type and file and its streams are
    // closed afterwards.
    TInstanceImportSaveGuard guard(CurrentType, Type, FileName);
    // Saves as a new instance (id 0). Binary values are read from the streams that StreamFor
    // returns, and returning false from the progress callback after a stop ends the download.
    return m_data.SaveInstanceXML(
        0, doc, [this](int, const QString &Alias) { return StreamFor(Alias); },
        [this](QObject *, int, const QString &, qint64 Total, qint64 Position) {
            if (OnBinaryProgress)
                OnBinaryProgress(Position, Total);
            return !CheckStop();
        });
}

// Returns the open file for the alias if there is one. It returns null with no current type or
// when the value file is missing or outside the folder, and throws when the file cannot be opened
// as a regular file within the limit.
QIODevice *TInstanceImport::StreamFor(const QString &AttribAlias)
{
    if (!CurrentType)
        return nullptr;
    TImportInfo &info = CurrentType->Import();
    if (QFile *open = info.OpenStreams.value(AttribAlias))
        return open;
    QString path;
    try {
        const QString folder = typeFolder(*CurrentType);
        path = valueFile(folder, QFileInfo(folder).canonicalFilePath(), AttribAlias, importOldId(info.CurrentFile));
    } catch (const qv::Exception &) {
        return nullptr;
    }
    // A FIFO or a device under the value's name is never opened for reading, and the save stops with what
    // is wrong with the file.
    auto file = std::make_unique<QFile>();
    if (QString reason; !qv::openRegularFile(*file, path, qv::BinaryValueFileLimit, &reason))
        throw qv::Exception(ImportText::tr("Не удалось прочитать файл значения атрибута [%1] %2: %3")
                                .arg(AttribAlias, QDir::toNativeSeparators(path), reason));
    // Recorded in OpenStreams before ownership is released, so CloseStreams deletes the file.
    info.OpenStreams.insert(AttribAlias, file.get());
    return file.release();
}

// A holder deferred its link because the target was under way, so the target sits lower on the
// work list and is saved after the holder. By now the holder's new id is normally in IdMap, or is
// 0 when the holder was skipped.
void TInstanceImport::addPendingLinks(const QString &TargetId, int NewId)
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->TargetId != TargetId) {
            ++it;
            continue;
        }
        const PendingLink link = *it;
        it = m_pending.erase(it);
        // A missing or "0" entry gives 0, and the link is then only logged.
        const int holder = qv::ValueOfName(IdMap, link.LinkingId).toInt();
        if (NewId <= 0 || holder <= 0) {
            Log.append(logTime() + QStringLiteral("\t\t\t") +
                       ImportText::tr("Предупреждение: Не заполнен связанный атрибут [%1] со значением %2").arg(link.Alias, TargetId));
            continue;
        }
        try {
            qv::xml::XmlDocument doc;
            m_data.LoadInstanceXML(link.IdBaseType, holder, doc);
            const QDomElement attributes = doc.documentElement()
                                               .firstChildElement(QStringLiteral("Instance"))
                                               .firstChildElement(QStringLiteral("attributes"));
            QDomElement element;
            for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                // The first attribute with this alias, ignoring case, takes the link.
                if (e.attribute(QStringLiteral("DerivedAttribAlias")).compare(link.Alias, Qt::CaseInsensitive) == 0) {
                    element = e;
                    break;
                }
            }
            if (element.isNull())
                throw qv::Exception(ImportText::tr("Связанный атрибут [%1] не найден").arg(link.Alias));
            QDomElement child = doc.dom().createElement(QStringLiteral("IdDerivedInstance"));
            child.appendChild(doc.dom().createTextNode(QString::number(NewId)));
            element.appendChild(child);
            element.setAttribute(QStringLiteral("action"), QString());
            // Saves the holder again with only the added link.
            m_data.SaveInstanceXML(holder, doc);
            Log.append(logTime() + QStringLiteral("\t\t\t") +
                       ImportText::tr("Связь атрибута [%1] экземпляра [%2] с экземпляром [%3] добавлена после сохранения")
                           .arg(link.Alias)
                           .arg(holder)
                           .arg(NewId));
        } catch (const qv::data::SilentAbort &) {
            throw;
        } catch (const qv::Exception &e) {
            // The instance was saved without this link: an error of that instance like any other.
            reportError(
                link.File, *link.Type,
                ImportText::tr("Связь атрибута [%1] с экземпляром [%2] не добавлена: ").arg(link.Alias, TargetId) +
                    e.message());
        }
    }
}
