#pragma once

// Remapping of the ids that an instance document brought from another database: the links of a related
// attribute, the pictures inside a rich-text value and the pictures of an image map. The import and the
// instance paste call these routines for every incoming instance; the id map (name=value entries of
// decimal ids, old=new) is shared by the caller across one run, and the link resolution adds the user's
// choices to it.
//
// What the routines ask of the user and of the database comes through TRemapEnvironment, so that the
// routines run the same in the program (ProgramRemapEnvironment) and under a test or a fuzzer.

#include "platform/data/connection/dataerror.h"
#include "shell/datamodule/neighbourservices.h"

#include <QDateTime>
#include <QDomElement>
#include <QString>
#include <QStringList>

#include <functional>

class TBaseAttrib;
class TDerivedAttrib;

struct TRemapEnvironment {
    // The yes/no question; true for Yes.
    std::function<bool(const QString &Question)> AskYesNo;
    // The instance picker (the SelectInstances service): 1 when the user confirmed a choice in List.
    std::function<int(int BTforBrowse, const QString &Caption, const QString &Prompt, TChosenInstances &List,
                      int IdBaseType, bool AllowCreate, bool MultiSelect, int IdInstance)>
        SelectInstances;
    // The id of the base type with that alias; the browse root of the related attribute with that alias.
    std::function<int(const QString &Alias)> BaseTypeIdByAlias;
    std::function<int(const QString &Alias)> DerivedAttribRootType;
    // The time written at the head of every log line; the current time when empty.
    std::function<QDateTime()> Now;
};

// The environment of the running program: the message box, the instance picker service and the data
// module's look-ups.
TRemapEnvironment ProgramRemapEnvironment();

// Raised when a picture id is neither in the map nor allowed to stay: No to the question, or any unknown
// picture without dialogs. It is a silent abort (no message box), so callers that end an operation
// silently need no change; a caller that reports the end of its run (the import) catches this class
// to say that the run was aborted, and Reason tells why (also written to the log, when there is one).
class EImportAbort : public qv::data::SilentAbort {
public:
    explicit EImportAbort(QString reason);
    ~EImportAbort() override;
    const QString &Reason() const { return m_reason; }

private:
    QString m_reason;
};

// The arguments that the picture walks share, with the flag that tells whether a picture id changed.
struct TPictureRemap {
    const TRemapEnvironment &Env;
    QString AttribName;
    const QStringList &IdMap;
    QString InstanceName;
    QStringList *Log = nullptr;
    TStopCheck StopCheck;
    bool NoDialogs = false;
    bool Changed = false;

    // A picture item ("image" / "hotimage" in any case) gets the mapped id in its tag key "dbId"; any
    // other element passes its children on. Raises EImportAbort for a picture that may not stay.
    void RemapRichTextImageNode(QDomNode Node);
    // An area's "image" attribute gets the mapped id; the same question and abort.
    void RemapImageMapArea(QDomNode Node);

private:
    bool stopped() const { return StopCheck && StopCheck(); }
    // The mapped id of a picture; 0 when the user keeps the old one; raises EImportAbort otherwise.
    int mappedPicture(int Old);
};

// The time as the import's log lines begin: "dd.MM.yyyy hh:mm:ss".
QString ImportLogTime(const QDateTime &Time);
// A text in double quotes, as the import's messages name types, attributes and files.
QString ImportQuoted(const QString &Text);

// A log line: the time, three tabs and the text.
void AddRemapLogLine(const TRemapEnvironment &Env, QStringList *Log, const QString &Text);

// The links of a related attribute element, from the last to the first: a link that is not a number or is
// 0 goes; a mapped one takes the new id; an unknown one is chosen by the user (the choice goes into the
// map) or, without dialogs or once the user declined to go on, goes with a warning in the log. True when
// the element was completed (its "action" is then empty); false when StopCheck stopped it, or, with
// CancelEnds, when the user cancelled a choice (the element is then left partly done, for a caller that
// ends its whole operation on that cancel).
bool ResolveDerivedLinks(const TRemapEnvironment &Env, QDomElement AttribNode, const TDerivedAttrib &Attrib,
                         QStringList &IdMap, QStringList *Log, int IdBaseType, const QString &PromptPrefix,
                         const QString &ObjectName, const TStopCheck &StopCheck, const TUnknownIdHandler &OnUnknownId,
                         bool NoDialogs, bool CancelEnds = false);

// The picture ids of a rich-text value (the element's value, of the attribute's kind). The value is
// rewritten only when an id changed: a Windows-1251 declaration, CR LF and the root element with its
// attributes, as the element's only CDATA section. A value that is no document raises ECheckError.
void RemapRichTextImages(const TRemapEnvironment &Env, QDomElement AttribNode, const TBaseAttrib &Attrib,
                         QStringList &IdMap, const QString &InstanceName, QStringList *Log,
                         const TStopCheck &StopCheck, bool NoDialogs);

// The picture ids of an image-map value (area elements, one a line, without an enclosing element); the
// value is rewritten as the areas, each followed by CR LF, only when an id changed.
void RemapImageMapImages(const TRemapEnvironment &Env, QDomElement AttribNode, const TBaseAttrib &Attrib,
                         QStringList &IdMap, const QString &InstanceName, QStringList *Log,
                         const TStopCheck &StopCheck, bool NoDialogs);

// Fills the remapping services of the neighbour-services header with these routines in the program's
// environment. The program calls it once at start-up.
void RegisterImportRemapServices();
