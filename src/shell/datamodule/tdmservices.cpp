// The data module's small services: the debug switch and log, settings, menu parameters, the icon list,
// syntax tags, rich-text storage and base-type groups.

#include "shell/datamodule/tdm.h"

#include "platform/core/writableprogramfolder.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/storedproc.h"
#include "qel_common/codeeditor/tqelsynedit.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/util/econverterror.h"
#include "qel_common/util/utils.h"
#include "shell/main/shelltexts.h"
#include "shell/datamodule/tdebuglog.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QWidget>

namespace {

// Closes the data set when it goes, also after a failure.
struct CloseAtEnd {
    qv::data::DataSet *dataSet;
    ~CloseAtEnd() { dataSet->close(); }
};

} // namespace

// ---- debug ----

bool Tdm::IsDebugMode() const
{
    const QStringList arguments = CommandLine ? CommandLine() : QStringList();
    return arguments.size() > 1 && arguments.at(1).toUpper() == QLatin1String("DEBUG");
}

QString Tdm::DebugFolder()
{
    const QString folder = qv::WritableProgramFolder();
    // The debug files hold statements, whole instance documents and forum traffic: readable by the
    // user alone. Those already there are narrowed and the missing ones made private and empty; their
    // writers replace their contents and keep the mode.
    if (!folder.isEmpty()) {
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        const QStringList names = {program + QStringLiteral(".log"), QStringLiteral("xml_src.xml"), QStringLiteral("xml_dbg.xml"),
                                   QStringLiteral("rv_xml.xml"),     QStringLiteral("rv_html.htm"),   QStringLiteral("http_send.xml"),
                                   QStringLiteral("http_recv.xml")};
        constexpr QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        for (const QString &name : names) {
            const QString path = QDir(folder).filePath(name);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, owner))
                QFile::setPermissions(path, owner);
        }
    }
    return folder;
}

void Tdm::WriteDebugLog(const QString &Name, const QString &Message)
{
    if (!IsDebugMode())
        return;
    if (!DebugLog) {
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        DebugLog = std::make_unique<TDebugLog>(DebugFolder() + u'/' + program + QStringLiteral(".log"));
    }
    DebugLog->Write(Name, Message);
}

// ---- settings ----

QString Tdm::GetPublisherSetting(const QString &ParamName)
{
    spSetting->close();
    spSetting->parameters().paramByName(u"ParamName")->setValue(ParamName);
    spSetting->open();
    CloseAtEnd close{spSetting};
    return spSetting->isEmpty() ? QString() : spSetting->fieldByName(u"ParamValue")->asString();
}

// The settings are read once per connection. When the switch row "rvf2htmlconvert" holds "yes" (exactly),
// every row from the first gives its value as a line, preceded by the line "[" + ParamName + "]" whenever
// the name differs from the previous row's; otherwise the list stays empty.
const QStringList &Tdm::GetConverterSettings()
{
    if (ConverterSettings)
        return *ConverterSettings;
    ConverterSettings = std::make_unique<QStringList>();
    if (!spConverter->active())
        spConverter->open();
    if (spConverter->locate(QStringLiteral("ParamName"), QStringLiteral("rvf2htmlconvert")) &&
        spConverter->fieldByName(u"ParamValue")->asString() == QLatin1String("yes")) {
        QString previous;
        bool first = true;
        for (spConverter->first(); !spConverter->eof(); spConverter->next()) {
            const QString name = spConverter->fieldByName(u"ParamName")->asString();
            if (first || name != previous)
                ConverterSettings->append(u'[' + name + u']');
            first = false;
            previous = name;
            ConverterSettings->append(spConverter->fieldByName(u"ParamValue")->asString());
        }
    }
    return *ConverterSettings;
}

QString Tdm::GetMenuParamValue(int IdMenuParam)
{
    if (IdMenuParam == 0)
        return {};
    spMenuParam->close();
    spMenuParam->parameters().paramByName(u"IdMenuParam")->setValue(IdMenuParam);
    spMenuParam->open();
    CloseAtEnd close{spMenuParam};
    return spMenuParam->isEmpty() ? QString() : spMenuParam->fieldByName(u"ParamValue")->asString();
}

// ---- icons ----

void Tdm::LoadIconImages()
{
    LImages.Clear();
    IconIds.clear();
    spIcons->close();
    try {
        spIcons->open();
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const qv::Exception *>(&e);
        ShowError(ShellText::IconListError() + u'\n' + (ex ? ex->message() : QString::fromUtf8(e.what())));
        return;
    }
    CloseAtEnd close{spIcons};
    for (spIcons->first(); !spIcons->eof(); spIcons->next()) {
        // A picture that cannot be read costs only that picture.
        const QPixmap picture = TImageList::FromStoredBitmap(spIcons->fieldByName(u"IconValue")->asBytes());
        if (picture.isNull())
            continue;
        const int index = LImages.Add(picture);
        IconIds.append(QStringLiteral("%1=%2").arg(index).arg(spIcons->fieldByName(u"IdIcon")->asInteger()));
    }
}

// ---- syntax tags ----

void Tdm::LoadSyntaxTags(QWidget *Control)
{
    if (Control == nullptr)
        return;
    if (auto *editor = qobject_cast<TQELSynEdit *>(Control)) {
        spTag->close();
        spTag->parameters().paramByName(u"ClassName")->setValue(QString::fromLatin1(editor->metaObject()->className()));
        spTag->open();
        CloseAtEnd close{spTag};
        for (spTag->first(); !spTag->eof(); spTag->next())
            editor->AddTemplate(spTag->fieldByName(u"TagName")->asString(), spTag->fieldByName(u"TagText")->asString(),
                                spTag->fieldByName(u"TagHint")->asString());
        return;
    }
    const QList<QWidget *> children = Control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        if (!child->isWindow())
            LoadSyntaxTags(child);
}

// ---- rich text and groups ----

void Tdm::SaveRVText(int IdInstance, const QString &BaseAttribAlias, const QString &RvfText)
{
    // The debug copy of the text is only an aid: one that cannot be written never stops the save.
    if (IsDebugMode()) {
        try {
            WriteTextFile(DebugFolder() + QStringLiteral("/rv_xml.xml"), RvfText, false);
        } catch (const qv::Exception &e) {
            qWarning("The debug copy of a rich text was not written: %s", qPrintable(e.message()));
        }
    }
    spSaveRVText->parameters().paramByName(u"@IdInstance")->setValue(IdInstance);
    spSaveRVText->parameters().paramByName(u"@BaseAttribAlias")->setValue(BaseAttribAlias);
    spSaveRVText->parameters().paramByName(u"@RvfText")->setValue(RvfText);
    spSaveRVText->execProc();
}

int Tdm::ModifyBaseTypeGroup(int IdGroup, const QString &Name, int Action)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    struct RestoreCursor {
        ~RestoreCursor() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    spBaseGroup->parameters().paramByName(u"@IdBaseTypeGroup")->setValue(IdGroup <= 0 ? QVariant::fromValue(nullptr)
                                                                                         : QVariant(IdGroup));
    spBaseGroup->parameters().paramByName(u"@BaseTypeGroupName")->setValue(Name);
    spBaseGroup->parameters().paramByName(u"@Action")->setValue(Action);
    spBaseGroup->execProc();
    const QVariant id = spBaseGroup->parameters().paramByName(u"@IdBaseTypeGroup")->value();
    bool ok = false;
    const int result = id.isNull() || !id.isValid() ? 0 : id.toInt(&ok);
    if (!ok)
        throw EConvertError(QCoreApplication::translate("tdmservices", "Не удалось преобразовать значение '%1' в целое число").arg(id.toString()));
    return result;
}
