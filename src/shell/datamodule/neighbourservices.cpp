/*
 * Routes calls from the shell into the higher program parts through one process-wide table of
 * std::function hooks, and records which parts have announced themselves. Each public wrapper
 * fetches its hook from NeighbourServices() and passes it through serviceHook. serviceHook throws
 * a translated qv::Exception naming the service and its part when the hook is empty. Otherwise the
 * wrapper forwards every argument unchanged and returns the hook's result. NeighbourServiceList
 * pairs each hook with its name and part, so that UnfilledNeighbourServices can report which hooks
 * an announced part left empty.
 */
#include "shell/datamodule/neighbourservices.h"

#include "platform/core/exception.h"
#include <QCoreApplication>

namespace {

// A function-local static, so the list is created on first use, whichever part announces itself
// first.
QStringList &announcedParts()
{
    static QStringList parts;
    return parts;
}

// The hook, or the message naming the service and its part when it is empty.
template <class Hook>
const Hook &serviceHook(const Hook &hook, const char *name, const QString &part)
{
    // An empty std::function converts to false, and calling it would throw std::bad_function_call;
    // this check throws a message a user can read instead.
    if (!hook)
        throw qv::Exception(QCoreApplication::translate("neighbourservices", "Служба \"%1\" недоступна: часть программы \"%2\" не подключена")
                                .arg(QString::fromLatin1(name), QCoreApplication::translate("neighbourservices", part.toUtf8().constData())));
    // Returns a reference to the stored hook, so the caller invokes the function in the table
    // itself.
    return hook;
}

} // namespace

TNeighbourServices &NeighbourServices()
{
    // One table for the whole process, created on the first call; the parts fill its fields
    // directly through this reference.
    static TNeighbourServices services;
    return services;
}

QList<TNeighbourService> NeighbourServiceList()
{
    const TNeighbourServices &s = NeighbourServices();
    // Each Filled lambda captures a reference into the static table, so it reports the hook's
    // state when it is called, not when the list was built.
    auto filled = [](const auto &hook) { return [&hook] { return static_cast<bool>(hook); }; };
    // A hook missing from this list is never reported by UnfilledNeighbourServices, even when it
    // stays empty.
    return {
        {QStringLiteral("ShowInstanceCardModal"), ProgramPart::Cards, filled(s.ShowInstanceCardModal)},
        {QStringLiteral("SelectInstances"), ProgramPart::Browse, filled(s.SelectInstances)},
        {QStringLiteral("SelectOneInstance"), ProgramPart::Browse, filled(s.SelectOneInstance)},
        {QStringLiteral("ShowInstanceVersions"), ProgramPart::Browse, filled(s.ShowInstanceVersions)},
        {QStringLiteral("ShowInstanceDepends"), ProgramPart::Browse, filled(s.ShowInstanceDepends)},
        {QStringLiteral("ResolveDerivedLinks"), ProgramPart::Browse, filled(s.ResolveDerivedLinks)},
        {QStringLiteral("RemapRichTextImages"), ProgramPart::Browse, filled(s.RemapRichTextImages)},
        {QStringLiteral("RemapImageMapImages"), ProgramPart::Browse, filled(s.RemapImageMapImages)},
        {QStringLiteral("LoadRVStyle"), ProgramPart::RichText, filled(s.LoadRVStyle)},
        {QStringLiteral("EditRichText"), ProgramPart::RichText, filled(s.EditRichText)},
        {QStringLiteral("ShowInstancePreview"), ProgramPart::Browse, filled(s.ShowInstancePreview)},
        {QStringLiteral("CreatePictureFrame"), ProgramPart::Cards, filled(s.CreatePictureFrame)},
    };
}

void AnnounceProgramPart(const QString &Part)
{
    // Duplicates are ignored, so a part that announces itself twice is listed once.
    if (!announcedParts().contains(Part))
        announcedParts().append(Part);
}

QStringList AnnouncedProgramParts()
{
    // The parts in the order they were first announced.
    return announcedParts();
}

QStringList UnfilledNeighbourServices()
{
    QStringList names;
    // Only announced parts are checked; for example, with only the Browse part announced, an empty
    // LoadRVStyle or ShowInstanceCardModal is not reported.
    for (const TNeighbourService &service : NeighbourServiceList()) {
        if (announcedParts().contains(service.Part) && !service.Filled())
            names.append(service.Name);
    }
    return names;
}

int ShowInstanceCardModal(int IdInstance, int IdBaseType, const QList<TDefaultValue *> *Presets, bool ViewOnly)
{
    // Like every wrapper below: fetch the hook, check it, call it with the arguments as given and
    // return its result.
    return serviceHook(NeighbourServices().ShowInstanceCardModal, "ShowInstanceCardModal", ProgramPart::Cards)(
        IdInstance, IdBaseType, Presets, ViewOnly);
}

int SelectInstances(int BTforBrowse, const QString &Caption, const QString &Prompt, TChosenInstances &List,
                    int IdBaseType, bool AllowCreate, bool MultiSelect, int IdInstance)
{
    return serviceHook(NeighbourServices().SelectInstances, "SelectInstances", ProgramPart::Browse)(
        BTforBrowse, Caption, Prompt, List, IdBaseType, AllowCreate, MultiSelect, IdInstance);
}

bool SelectOneInstance(int BTforBrowse, const QString &Caption, const QString &Prompt, int IdBaseType, int &IdInstance)
{
    return serviceHook(NeighbourServices().SelectOneInstance, "SelectOneInstance", ProgramPart::Browse)(
        BTforBrowse, Caption, Prompt, IdBaseType, IdInstance);
}

void ShowInstanceVersions(int IdInstance)
{
    serviceHook(NeighbourServices().ShowInstanceVersions, "ShowInstanceVersions", ProgramPart::Browse)(IdInstance);
}

void ShowInstanceDepends(int IdInstance, const QString &InstanceName)
{
    serviceHook(NeighbourServices().ShowInstanceDepends, "ShowInstanceDepends", ProgramPart::Browse)(IdInstance,
                                                                                                      InstanceName);
}

bool ResolveDerivedLinks(QDomElement AttribNode, const TDerivedAttrib &Attrib, QStringList &IdMap, QStringList *Log,
                         int IdBaseType, const QString &PromptPrefix, const QString &ObjectName,
                         const TStopCheck &StopCheck, const TUnknownIdHandler &OnUnknownId, bool NoDialogs,
                         bool CancelEnds)
{
    // CancelEnds gets its default value only in the declaration; here it is passed on as received.
    return serviceHook(NeighbourServices().ResolveDerivedLinks, "ResolveDerivedLinks", ProgramPart::Browse)(
        AttribNode, Attrib, IdMap, Log, IdBaseType, PromptPrefix, ObjectName, StopCheck, OnUnknownId, NoDialogs,
        CancelEnds);
}

void RemapRichTextImages(QDomElement AttribNode, const TBaseAttrib &Attrib, QStringList &IdMap,
                         const QString &InstanceName, QStringList *Log, const TStopCheck &StopCheck, bool NoDialogs)
{
    serviceHook(NeighbourServices().RemapRichTextImages, "RemapRichTextImages", ProgramPart::Browse)(
        AttribNode, Attrib, IdMap, InstanceName, Log, StopCheck, NoDialogs);
}

void RemapImageMapImages(QDomElement AttribNode, const TBaseAttrib &Attrib, QStringList &IdMap,
                         const QString &InstanceName, QStringList *Log, const TStopCheck &StopCheck, bool NoDialogs)
{
    serviceHook(NeighbourServices().RemapImageMapImages, "RemapImageMapImages", ProgramPart::Browse)(
        AttribNode, Attrib, IdMap, InstanceName, Log, StopCheck, NoDialogs);
}

void LoadRVStyle(QObject *Style, const QString &Text, QWidget *Owner)
{
    serviceHook(NeighbourServices().LoadRVStyle, "LoadRVStyle", ProgramPart::RichText)(Style, Text, Owner);
}

bool EditRichText(const TEditRichTextRequest &Request)
{
    return serviceHook(NeighbourServices().EditRichText, "EditRichText", ProgramPart::RichText)(Request);
}

void ShowInstancePreview(int IdInstance)
{
    serviceHook(NeighbourServices().ShowInstancePreview, "ShowInstancePreview", ProgramPart::Browse)(IdInstance);
}

QWidget *CreatePictureFrame(QWidget *Parent)
{
    // The widget is whatever the hook returns, handed back unchanged.
    return serviceHook(NeighbourServices().CreatePictureFrame, "CreatePictureFrame", ProgramPart::Cards)(Parent);
}
