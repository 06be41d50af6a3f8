#pragma once

#include "cards/related/tzrderivedgridcontrol.h"
#include "platform/component/collection.h"
#include "platform/component/collectionitem.h"
#include "qel_common/data/basetype.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QFile;
class QIODevice;
class QLabel;
class QProgressBar;
class TZRBaseControl;
class TZRPascalScript;
namespace qv {
class KeepWindow;
class Panel;
}

// The value kinds and value types of the bulk file loader's rules, as stored layouts name them.
namespace ZRFileLoad {
Q_NAMESPACE
// Where a rule's value comes from for the current file.
enum TAttributeKind {
    akFileName,       // prefix + relative path (a name for the published site)
    akFileDate,       // the file's modification time
    akFileBody,       // the file's bytes (value: the size)
    akFileSize,       // the size in bytes
    akPrompt,         // asked once from the user
    akScript,         // computed by the rule's script
    akSourceFileName, // the full local path
    akSourceDir,      // the local folder of the file, with its closing "/"
    akSourceName      // the file's own name
};
Q_ENUM_NS(TAttributeKind)
// TBaseType under the names layouts use.
enum TAttributeValueType { btFloat, btDate, btBool, btBlob, btInt, btText, btString };
Q_ENUM_NS(TAttributeValueType)
} // namespace ZRFileLoad

// One rule of the bulk file loader: which attribute (Name, an alias) of each new instance gets which
// value. The kinds of the file's own values force the value type (name: string, date: date, body:
// binary, size: integer).
class TZRAttributeInfo : public qv::CollectionItem {
    Q_OBJECT
    Q_PROPERTY(ZRFileLoad::TAttributeKind ValueKind READ ValueKind WRITE SetValueKind)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Prompt READ Prompt WRITE SetPrompt)
    Q_PROPERTY(ZRFileLoad::TAttributeValueType ValueType READ ValueTypeName WRITE SetValueTypeName)
    Q_PROPERTY(QStringList Script READ Script WRITE SetScript)

public:
    Q_INVOKABLE explicit TZRAttributeInfo(qv::Collection *collection = nullptr);
    ~TZRAttributeInfo() override;

    ZRFileLoad::TAttributeKind ValueKind() const { return m_kind; }
    void SetValueKind(ZRFileLoad::TAttributeKind Value);
    const QString &Name() const { return m_name; }
    void SetName(const QString &Value) { m_name = Value; }
    const QString &Prompt() const { return m_prompt; }
    void SetPrompt(const QString &Value) { m_prompt = Value; }
    TBaseType ValueType() const { return m_type; }
    // Ignored while the kind forces the type.
    void SetValueType(TBaseType Value);
    ZRFileLoad::TAttributeValueType ValueTypeName() const { return ZRFileLoad::TAttributeValueType(m_type); }
    void SetValueTypeName(ZRFileLoad::TAttributeValueType Value) { SetValueType(TBaseType(Value)); }
    const QStringList &Script() const { return m_script; }
    void SetScript(const QStringList &Value) { m_script = Value; }
    bool HasScript() const;

    // The user's answer of an akPrompt rule (Null until asked).
    QVariant Value;

private:
    ZRFileLoad::TAttributeKind m_kind = ZRFileLoad::akFileBody;
    QString m_name;
    QString m_prompt;
    TBaseType m_type = ::btBlob;
    QStringList m_script;
};

class TAttributeInfos : public qv::Collection {
    Q_OBJECT
public:
    explicit TAttributeInfos(QObject *owner = nullptr);
    ~TAttributeInfos() override;

    TZRAttributeInfo *Item(int Index) const { return static_cast<TZRAttributeInfo *>(item(Index)); }
    TZRAttributeInfo *Add() { return static_cast<TZRAttributeInfo *>(add()); }
    // The rule of exactly that name, -1 when none.
    int IndexOfName(const QString &Name) const;
    void Assign(const TAttributeInfos &Source);
};

// The grid of links with a bulk loader: "Открыть..." picks a folder, asks a name prefix and the values
// of the akPrompt rules, then makes one new linked instance per file below the folder (through the
// card's OnSaveLinkedInstance), filled by the AttributeInfo rules. A panel with "Прервать" and a
// progress bar shows while it runs.
class TZRDerivedFileControl : public TZRDerivedGridControl {
    Q_OBJECT
    Q_CLASSINFO("IsMultiple", "True")
    Q_PROPERTY(TAttributeInfos *AttributeInfo READ AttributeInfo)
    Q_PROPERTY(bool UnixStyleSplash READ UnixStyleSplash WRITE SetUnixStyleSplash)
    Q_PROPERTY(bool GraphicFiles READ GraphicFiles WRITE SetGraphicFiles)
    Q_CLASSINFO("Default:UnixStyleSplash", "True")
    Q_CLASSINFO("Default:GraphicFiles", "False")

public:
    Q_INVOKABLE explicit TZRDerivedFileControl(qv::Component *owner);
    ~TZRDerivedFileControl() override;

    TAttributeInfos *AttributeInfo() const { return m_infos; }
    void SetAttributeInfo(const TAttributeInfos &Value) { m_infos->Assign(Value); }
    bool UnixStyleSplash() const { return m_unixStyleSplash; }
    void SetUnixStyleSplash(bool Value) { m_unixStyleSplash = Value; }
    bool GraphicFiles() const { return m_graphicFiles; }
    void SetGraphicFiles(bool Value) { m_graphicFiles = Value; }

    // The folder chooser and the prefix question (tests answer them): an empty folder cancels; the
    // prefix question returns false on Cancel.
    static std::function<QString(const QString &Title)> BrowseFolder;
    static std::function<bool(const QString &Title, const QString &Prompt, QString &Prefix)> InputPrefix;

    // The whole run; see the class comment.
    void LoadFilesAsInstances();
    // The prefix proposed for a folder (without its closing separator): its last element and "\".
    static QString ProposedPrefix(const QString &Folder);
    // A typed prefix: one that ends in neither "\" nor "/" gets "\".
    static QString CompletePrefix(const QString &Prefix);
    // The picture mask: "*.ext;" for every extension of the picture format list, lower case.
    static QString GraphicFileMask();
    // Whether the mask takes the file (by its extension).
    static bool IsGraphicFile(const QString &Mask, const QString &FileName);

    // The value a rule gives for the current file (Folder ends with "/", Relative uses "/").
    QVariant ValueByKind(const TZRAttributeInfo &Info) const;
    // What the card asks while saving a new instance.
    bool GetFileAttributeValue(const QString &Name, QVariant &Value, TBaseType &ValueType);
    QIODevice *GetFileAttributeStream(const QString &Name);

    // The run's state, for the tests and the screenshots.
    QWidget *ProgressPanel() const { return m_progress; }
    QLabel *ProgressLabel() const { return m_progressLabel; }
    QProgressBar *ProgressBar() const { return m_progressBar; }
    QToolButton *StopButton() const { return m_stopButton; }
    QToolButton *OpenButton() const { return m_openButton; }
    bool Running() const { return m_running; }
    // True while a file is open for reading.
    bool FileOpen() const;
    qv::Panel *HiddenForm() const { return m_form.get(); }
    // Asks whether to stop ("Прервать"): Yes sets the stop flag and disables the button.
    void AskStop();

protected:
    void CreateControl() override;

private:
    // Lets the message queue run; true when the run is to stop (asked to, or its card was closed).
    bool CheckStop();
    bool AskPromptValues();
    void ProcessFile(const QString &Relative, const QDateTime &Date, qint64 Size);
    void BuildAttributeControls();
    void ShowProgress(bool On);
    QString SiteName() const;

    TAttributeInfos *m_infos;
    bool m_unixStyleSplash = true;
    bool m_graphicFiles = false;
    QToolButton *m_openButton = nullptr;
    QWidget *m_progress = nullptr;
    QLabel *m_progressLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QToolButton *m_stopButton = nullptr;
    bool m_running = false;
    bool m_stop = false;
    // The card's hold during a run (LoadFilesAsInstances).
    const qv::KeepWindow *m_keep = nullptr;
    // The current file of a run.
    QString m_folder;
    QString m_prefix;
    QString m_relative;
    QDateTime m_date;
    qint64 m_size = 0;
    bool m_processing = false;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<qv::Panel> m_form;
    // The hidden form's control of each rule, by rule index.
    QList<QPointer<TZRBaseControl>> m_formControls;
};
