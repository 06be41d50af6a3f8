#include "browse/tinstanceexport.h"

#include "pellion2/ipellion2.h"

#include "platform/core/exception.h"
#include "platform/core/filereplacement.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/yestoallbox.h"
#include "shell/datamodule/tdm.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>


namespace {

struct ExportText {
    Q_DECLARE_TR_FUNCTIONS(TInstanceExport)
};

QString cannotCreateFolder(const QString &path)
{
    return ExportText::tr("Не удалось создать каталог ") + QDir::toNativeSeparators(path);
}

QString cannotCreateFile(const QString &path, const QString &reason)
{
    return ExportText::tr("Не удалось создать файл %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

QString cannotWriteFile(const QString &path, const QString &reason)
{
    return ExportText::tr("Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// A file of the export, written under a temporary name beside its own and given its name only when it
// is whole: a failed or stopped write leaves no file that looks complete (the temporary one goes). The
// files are not synced one by one: the export syncs them all once at its end (see syncFiles); the disk
// starts on a large file as soon as it is written, while the export goes on.
qv::FileReplacement::Options exportFileOptions(const QString &Path)
{
    qv::FileReplacement::Options options;
    options.startWriteback = true;
    options.cannotCreate = [Path](const QString &Reason) { return cannotCreateFile(Path, Reason); };
    options.cannotWrite = [Path](const QString &Reason) { return cannotWriteFile(Path, Reason); };
    return options;
}

void writeWhole(const QString &Path, const QByteArray &Bytes)
{
    qv::FileReplacement file(Path, exportFileOptions(Path));
    file.write(Bytes);
    file.commit();
}

// Puts everything written below Root on the disk: one flush of its file system instead of one for each
// of the many files of an export. False with errno set when that failed.
bool syncFiles(const QString &Root)
{
    const int fd = ::open(QFile::encodeName(Root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const int r = ::syncfs(fd);
    const int error = errno;
    ::close(fd);
    errno = error;
    return r == 0;
}

} // namespace

TInstanceExport::TInstanceExport(Tdm &Data) : m_data(Data)
{
    AskYesNo = [](const QString &Text) { return ::AskYesNo(Text); };
    AskLink = [](const QString &Text) { return AskYesNoCancelAll(Text, QString(), true); };
    ShowWarning = [](const QString &Text) { ::ShowWarning(Text); };
    ProcessEvents = [] { QCoreApplication::processEvents(); };
    Today = [] { return QDate::currentDate(); };
}

TInstanceExport::~TInstanceExport() = default;

QStringList TInstanceExport::InfoSQL()
{
    return {QStringLiteral("SELECT IdInstance, InstanceName, t.BaseTypeName, i.IdBaseType, BaseTypeAlias"),
            QStringLiteral("FROM vw_APP_InterfaceInstances i, vw_MD_BaseTypes t"),
            QStringLiteral("WHERE i.IdInstance = :IdInstance AND t.IdBaseType = i.IdBaseType")};
}

QString TInstanceExport::RootFor(const QString &Folder, const QDate &Date)
{
    QString root = Folder;
    if (!root.endsWith(u'/'))
        root += u'/';
    return root + QStringLiteral("ZR2DATA") + Date.toString(QStringLiteral("yyMMdd"));
}

void TInstanceExport::CheckAlias(const QString &Alias)
{
    bool bad = Alias.isEmpty() || Alias == QLatin1String(".") || Alias == QLatin1String("..");
    for (const QChar c : Alias)
        bad = bad || c == u'/' || c == u'\\' || c.category() == QChar::Other_Control;
    if (bad)
        throw qv::Exception(ExportText::tr("Псевдоним \"%1\" нельзя использовать как имя каталога или файла").arg(Alias));
}

void TInstanceExport::makeFolder(const QString &Path)
{
    QStringList missing;
    for (QString folder = QDir::cleanPath(Path); !QFileInfo::exists(folder); folder = QFileInfo(folder).path()) {
        missing.prepend(folder);
        if (QFileInfo(folder).path() == folder)
            break;
    }
    m_madeFolders += missing;
    if (!QDir().mkpath(Path))
        throw qv::Exception(cannotCreateFolder(Path));
}

void TInstanceExport::removeEmptyFoldersMade()
{
    // rmdir removes a folder only while it is empty: what the run wrote stays, with the folders holding it.
    for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it)
        QDir().rmdir(*it);
    m_madeFolders.clear();
}

bool TInstanceExport::CheckStop()
{
    if (ProcessEvents)
        ProcessEvents();
    if (StopRequested && !StopConfirmed) {
        if (AskYesNo(ExportText::tr("Остановить экспорт данных?"))) {
            ShowWarning(ExportText::tr("Экспорт данных прерван"));
            StopConfirmed = true;
        } else {
            StopRequested = false;
        }
    }
    return StopRequested;
}

void TInstanceExport::stopPoint()
{
    if (CheckStop())
        throw Stopped{};
}

TInstanceExport::TResult TInstanceExport::Run(const QString &Folder, const std::vector<const TInstanceInfo *> &Chosen)
{
    ExportedInstances.clear();
    ExportedTypes.clear();
    UnknownLinks.clear();
    m_chosen.clear();
    m_madeFolders.clear();
    for (const TInstanceInfo *info : Chosen)
        m_chosen.insert(info->IdInstance);

    Root = RootFor(Folder, Today());
    if (QFileInfo(Root).isDir()) {
        if (!AskYesNo(ExportText::tr("Каталог ") + QDir::toNativeSeparators(Root) + ExportText::tr(" уже существует.") +
                      QStringLiteral("\r\n") + ExportText::tr("Заменить существующие файлы при совпадении имен?")))
            return TResult::NotReplaced;
    } else {
        try {
            makeFolder(Root);
        } catch (...) {
            removeEmptyFoldersMade();
            throw;
        }
    }
    if (OnStatus)
        OnStatus(ExportText::tr("Экспорт данных..."));
    LinkMode = 0;
    const int count = static_cast<int>(Chosen.size());
    TResult result = TResult::Completed;
    try {
        for (int i = 0; i < count; ++i) {
            if (OnInstance)
                OnInstance(*Chosen[static_cast<std::size_t>(i)], i, count);
            stopPoint();
            exportInstanceFiles(*Chosen[static_cast<std::size_t>(i)]);
        }
    } catch (const Stopped &) {
        result = TResult::Stopped;
    } catch (...) {
        // The files written before the failure stay, as whole as those of a finished run; the folders
        // the run made and left empty go.
        syncFiles(Root);
        removeEmptyFoldersMade();
        throw;
    }
    if (!syncFiles(Root))
        throw qv::Exception(ExportText::tr("Не удалось записать файлы в каталог %1: %2")
                                .arg(QDir::toNativeSeparators(Root), qt_error_string(errno)));
    return result;
}

void TInstanceExport::exportInstanceFiles(const TInstanceInfo &Info)
{
    const QString id = QString::number(Info.IdInstance);
    if (ExportedInstances.contains(id))
        return;
    CheckAlias(Info.BaseTypeAlias);
    const QString typeDir = Root + u'/' + Info.BaseTypeAlias;
    if (!ExportedTypes.contains(Info.BaseTypeAlias)) {
        makeFolder(typeDir);
        QString xml;
        m_data.GetBaseTypeXML(Info.IdBaseType, xml);
        // Written in the encoding its declaration names; characters that encoding lacks become
        // character references, so the import reads back the same text.
        qv::xml::XmlDocument typeDoc;
        if (!typeDoc.loadXML(xml))
            throw qv::Exception(ExportText::tr("Описание базового типа \"%1\" не является документом XML: %2")
                                    .arg(Info.BaseTypeAlias, typeDoc.parseError().reason));
        writeWhole(typeDir + u'/' + Info.BaseTypeAlias + QStringLiteral(".xml"), typeDoc.save());
        ExportedTypes.append(Info.BaseTypeAlias);
    }

    stopPoint();
    qv::xml::XmlDocument doc;
    m_data.LoadInstanceXML(Info.IdBaseType, Info.IdInstance, doc);
    // The instance's name goes with it: an instance of a type without a string attribute has no other
    // place for it, and the import gives it back. The version mark of this database's state stays behind.
    QDomElement instanceElement = doc.documentElement().firstChildElement(QStringLiteral("Instance"));
    instanceElement.removeAttribute(pellion2::VersionAttribute);
    if (const std::optional<TInstanceInfo> stored = findInstance(Info.IdInstance))
        instanceElement.setAttribute(QStringLiteral("InstanceName"), stored->InstanceName);
    writeWhole(typeDir + u'/' + id + QStringLiteral(".xml"), doc.save());
    ExportedInstances.append(id);

    stopPoint();
    const QDomElement attributes = doc.documentElement()
                                       .firstChildElement(QStringLiteral("Instance"))
                                       .firstChildElement(QStringLiteral("attributes"));
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        stopPoint();
        if (e.hasAttribute(QStringLiteral("DerivedAttribAlias"))) {
            if (LinkMode != -1)
                exportLinks(Info, e);
        } else if (e.hasAttribute(QStringLiteral("BaseAttribAlias"))) {
            exportValue(Info, typeDir, e);
        }
    }
}

void TInstanceExport::exportLinks(const TInstanceInfo &Info, const QDomElement &Element)
{
    for (QDomElement child = Element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        bool ok = false;
        int linked = child.text().trimmed().toInt(&ok);
        if (!ok)
            linked = 0;
        if (linked == 0 || ExportedInstances.contains(QString::number(linked)) || m_chosen.contains(linked))
            continue;
        const std::optional<TInstanceInfo> link = findInstance(linked);
        if (!link) {
            UnknownLinks.append(linked);
            continue;
        }
        if (LinkMode == 0) {
            const QString text = ExportText::tr("Объект [") + QString::number(Info.IdInstance) + QStringLiteral("] \"") +
                                 Info.InstanceName + u'"' + ExportText::tr(" типа ") + u'"' + Info.BaseTypeName + u'"' +
                                 ExportText::tr(" связан с объектом [") + QString::number(linked) +
                                 QStringLiteral("] \"") + link->InstanceName + u'"' + ExportText::tr(" типа ") + u'"' +
                                 link->BaseTypeName + u'"' + QStringLiteral("\r\n") +
                                 ExportText::tr("Экспортировать связанный объект?");
            const int answer = AskLink(text);
            if (answer == mrNo)
                continue;
            if (answer == mrNoToAll) {
                LinkMode = -1;
                return;
            }
            if (answer == mrYesToAll) {
                LinkMode = 1;
            } else if (answer == mrCancel) {
                // Asks whether to stop; when the user goes on, this linked object is still written.
                StopRequested = true;
                stopPoint();
            }
        }
        exportInstanceFiles(*link);
    }
}

void TInstanceExport::exportValue(const TInstanceInfo &Info, const QString &TypeDir, const QDomElement &Element)
{
    bool ok = false;
    const qint64 size = Element.attribute(QStringLiteral("size")).toLongLong(&ok);
    if (!ok || size < 1)
        return;
    const QString alias = Element.attribute(QStringLiteral("BaseAttribAlias"));
    CheckAlias(alias);
    const QString dir = TypeDir + u'/' + alias;
    makeFolder(dir);
    const QString path = dir + u'/' + QString::number(Info.IdInstance) + QStringLiteral(".dat");
    // The bytes go to a temporary file beside the target, which takes its name only after the whole
    // value arrived and its checksum matched: a failed or stopped download leaves no file to import.
    qv::FileReplacement file(path, exportFileOptions(path));
    const QByteArray checksum = QByteArray::fromBase64(Element.text().trimmed().toLatin1());
    m_data.LoadAttributeData(Info.IdInstance, alias, file.device(), size, checksum,
                             [this](QObject *, int, const QString &, qint64 Total, qint64 Position) {
                                 return binaryProgress(Position, Total);
                             });
    if (StopConfirmed)
        throw Stopped{};
    file.commit();
}

bool TInstanceExport::binaryProgress(qint64 Position, qint64 Total)
{
    // A stop asked for while events are pumped here is put to the user at the next call.
    const bool stopped = CheckStop();
    if (OnBinaryProgress)
        OnBinaryProgress(Position, Total);
    if (ProcessEvents)
        ProcessEvents();
    return !stopped;
}

std::optional<TInstanceInfo> TInstanceExport::findInstance(int IdInstance)
{
    qv::data::Query spInfo;
    spInfo.setConnection(&m_data.Connection());
    spInfo.setReadOnly(true);
    spInfo.setSql(InfoSQL());
    qv::data::Parameter *param = spInfo.parameters().paramByName(u"IdInstance");
    param->setDataType(qv::data::FieldType::Integer);
    param->setValue(IdInstance);
    spInfo.open();
    const qv::data::Recordset &rows = spInfo.recordset();
    if (rows.count() == 0)
        return std::nullopt;
    auto value = [&](const char16_t *name) { return rows.valueAt(0, spInfo.fieldByName(name)->column()); };
    return TInstanceInfo(value(u"IdInstance").toInt(), value(u"IdBaseType").toInt(), value(u"InstanceName").toString(),
                         value(u"BaseTypeAlias").toString(), value(u"BaseTypeName").toString());
}
