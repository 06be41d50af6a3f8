#pragma once

// The services that the shell and the metadata design call in parts of the program above them (the
// instance cards, the instance browsing, the rich-text content). Each service is a hook that its part
// fills when the program starts; the routines below call it. A hook that is still empty raises
// "Служба \"<name>\" недоступна: часть программы \"<part>\" не подключена" instead of failing silently.
//
// Services that hand an object over are small interfaces instead (the frame of the instance paste).

#include <QDomElement>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QObject;
class QWidget;
class TBaseAttrib;
class TDefaultValue;
class TDerivedAttrib;

// Instances chosen in the instance list: name and id, in the order chosen.
struct TChosenInstance {
    QString Name;
    int Id = 0;
    bool operator==(const TChosenInstance &other) const = default;
};
using TChosenInstances = QList<TChosenInstance>;

// The callbacks of the import's link resolution: StopCheck is asked between steps (true: stop);
// OnUnknownId is told an id that could not be resolved.
using TStopCheck = std::function<bool()>;
using TUnknownIdHandler = std::function<void(int IdInstance)>;

// What the content editor is opened with: the text and its style, pictures allowed or not, the
// attribute side bar shown or not; it asks RequestValue for context values by kind (kind 3: the base
// type's id) and hands the edited text to TextEdited (flag 0 for the document text).
struct TEditRichTextRequest {
    QString Caption;
    QString Text;
    QObject *Style = nullptr;
    bool AllowPictures = false;
    bool ShowAttributeBar = false;
    std::function<QVariant(int Kind)> RequestValue;
    std::function<void(int Flag, const QString &Text)> TextEdited;
};

// The hooks, one per service, filled by the part named in the comment.
struct TNeighbourServices {
    // Instance cards. The modal instance card; the instance id shown when it closed.
    std::function<int(int IdInstance, int IdBaseType, const QList<TDefaultValue *> *Presets, bool ViewOnly)>
        ShowInstanceCardModal;

    // Instance browsing. The modal instance list in selection mode: 1 on OK (List holds the choice), -1
    // on cancel (List unchanged).
    std::function<int(int BTforBrowse, const QString &Caption, const QString &Prompt, TChosenInstances &List,
                      int IdBaseType, bool AllowCreate, bool MultiSelect, int IdInstance)>
        SelectInstances;
    // The same list choosing one instance: true and its id, or false with IdInstance unchanged.
    std::function<bool(int BTforBrowse, const QString &Caption, const QString &Prompt, int IdBaseType,
                       int &IdInstance)>
        SelectOneInstance;
    std::function<void(int IdInstance)> ShowInstanceVersions;
    std::function<void(int IdInstance, const QString &InstanceName)> ShowInstanceDepends;
    // Reworks the links of one related attribute of an instance document; false only when StopCheck
    // asked to stop or, with CancelEnds, the user cancelled the choice of a link.
    std::function<bool(QDomElement AttribNode, const TDerivedAttrib &Attrib, QStringList &IdMap, QStringList *Log,
                       int IdBaseType, const QString &PromptPrefix, const QString &ObjectName,
                       const TStopCheck &StopCheck, const TUnknownIdHandler &OnUnknownId, bool NoDialogs,
                       bool CancelEnds)>
        ResolveDerivedLinks;
    // Rewrite the picture ids inside a rich-text / image-map value through IdMap.
    std::function<void(QDomElement AttribNode, const TBaseAttrib &Attrib, QStringList &IdMap,
                       const QString &InstanceName, QStringList *Log, const TStopCheck &StopCheck, bool NoDialogs)>
        RemapRichTextImages;
    std::function<void(QDomElement AttribNode, const TBaseAttrib &Attrib, QStringList &IdMap,
                       const QString &InstanceName, QStringList *Log, const TStopCheck &StopCheck, bool NoDialogs)>
        RemapImageMapImages;

    // Rich-text content. Loads a style from stored rich text; shows the content editor modally (true
    // when the user kept the edit).
    std::function<void(QObject *Style, const QString &Text, QWidget *Owner)> LoadRVStyle;
    std::function<bool(const TEditRichTextRequest &Request)> EditRichText;

    // Instance browsing. The page preview of an instance.
    std::function<void(int IdInstance)> ShowInstancePreview;

    // Instance cards. A new picture viewer and editor frame (the image controls' frame) on Parent; it
    // has the invokable methods AssignOriginal(QImage) and GetBitmap() and the properties JpegQuality,
    // StoreFormat, ImageOptions and ReadOnly.
    std::function<QWidget *(QWidget *Parent)> CreatePictureFrame;
};

// The program's hooks.
TNeighbourServices &NeighbourServices();

// The parts of the program that provide services, as NeighbourServiceParts names them.
namespace ProgramPart {
inline const QString Cards = QString::fromUtf8(QT_TRANSLATE_NOOP("neighbourservices", "Карточки экземпляров"));
inline const QString Browse = QString::fromUtf8(QT_TRANSLATE_NOOP("neighbourservices", "Просмотр экземпляров"));
inline const QString RichText = QString::fromUtf8(QT_TRANSLATE_NOOP("neighbourservices", "Форматированный текст"));
} // namespace ProgramPart

// Every service with the part that provides it, in the order of TNeighbourServices.
struct TNeighbourService {
    QString Name;
    QString Part;
    std::function<bool()> Filled;
};
QList<TNeighbourService> NeighbourServiceList();

// A part that provides services says so when it fills its hooks; the program then checks that it
// filled them all.
void AnnounceProgramPart(const QString &Part);
QStringList AnnouncedProgramParts();
// The services of announced parts whose hooks are still empty (none after a sound start-up).
QStringList UnfilledNeighbourServices();

// The services, through their hooks.
int ShowInstanceCardModal(int IdInstance, int IdBaseType, const QList<TDefaultValue *> *Presets, bool ViewOnly);
int SelectInstances(int BTforBrowse, const QString &Caption, const QString &Prompt, TChosenInstances &List,
                    int IdBaseType, bool AllowCreate, bool MultiSelect, int IdInstance);
bool SelectOneInstance(int BTforBrowse, const QString &Caption, const QString &Prompt, int IdBaseType, int &IdInstance);
void ShowInstanceVersions(int IdInstance);
void ShowInstanceDepends(int IdInstance, const QString &InstanceName);
bool ResolveDerivedLinks(QDomElement AttribNode, const TDerivedAttrib &Attrib, QStringList &IdMap, QStringList *Log,
                         int IdBaseType, const QString &PromptPrefix, const QString &ObjectName,
                         const TStopCheck &StopCheck, const TUnknownIdHandler &OnUnknownId, bool NoDialogs,
                         bool CancelEnds = false);
void RemapRichTextImages(QDomElement AttribNode, const TBaseAttrib &Attrib, QStringList &IdMap,
                         const QString &InstanceName, QStringList *Log, const TStopCheck &StopCheck, bool NoDialogs);
void RemapImageMapImages(QDomElement AttribNode, const TBaseAttrib &Attrib, QStringList &IdMap,
                         const QString &InstanceName, QStringList *Log, const TStopCheck &StopCheck, bool NoDialogs);
void LoadRVStyle(QObject *Style, const QString &Text, QWidget *Owner);
QWidget *CreatePictureFrame(QWidget *Parent);
bool EditRichText(const TEditRichTextRequest &Request);
void ShowInstancePreview(int IdInstance);

// An item of the objects that may be created at a place of the instance tree: the base type it
// creates, the related attribute that links the new object to its parent, and whether the parent's
// related attribute holds the link (ExploreDirection).
struct TInsertedItem {
    int IdBaseType = 0;
    int IdDerivedAttrib = 0;
    bool ExploreDirection = false;
};
using TInsertedItems = QList<QPair<QString, TInsertedItem>>;

// The frame of the instance tree as the instance paste sees it (implemented by the metadata frame).
class IInstanceFrame {
public:
    virtual ~IInstanceFrame() = default;
    // Caption and item of each kind of object that may be created at the current place; empty when the
    // frame is read-only.
    virtual TInsertedItems GetCreateObjectItems() = 0;
    // The base type of the new object and the instance that will hold it (0 when none); no database access.
    virtual void GetNewObjectPlace(const TInsertedItem &Item, int &IdBaseType, int &IdParentInstance) = 0;
};
