#include "browse/browselibrary.h"
#include "browse/importremap.h"

#include "browse/tfmdepends.h"
#include "browse/tfmexport.h"
#include "browse/tfmimport.h"
#include "browse/tfmmetadata.h"
#include "browse/tfmpreview.h"
#include "browse/tfmschedule.h"
#include "browse/tfmservices.h"
#include "browse/tfmstatelist.h"
#include "browse/tfmversion.h"
#include "browse/tzrderivedmetadatacontrol.h"
#include "cards/framework/cardcontrolgroups.h"
#include "shell/main/formregistry.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/ui/commandkeys.h"
#include "browse/tfrmmetadata.h"

void RegisterBrowseLibrary()
{
    if (!GetFormClass(QStringLiteral("TfmExport")))
        RegisterForm<TfmExport>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Экспорт данных")));
    if (!GetFormClass(QStringLiteral("TfmStateList")))
        RegisterForm<TfmStateList>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Состояния объектов")));
    if (!GetFormClass(QStringLiteral("TfmServices")))
        RegisterForm<TfmServices>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Управление службами")));
    if (!GetFormClass(QStringLiteral("TfmSchedule")))
        RegisterForm<TfmSchedule>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Календарь")));
    if (!GetFormClass(QStringLiteral("TfmImport")))
        RegisterForm<TfmImport>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Импорт данных")));
    // The dialogs about one instance that the cards, the metadata design and the lists call.
    NeighbourServices().ShowInstanceVersions = &ShowInstanceVersionsDialog;
    NeighbourServices().ShowInstanceDepends = &ShowInstanceDependsDialog;
    NeighbourServices().ShowInstancePreview = &ShowInstancePreviewDialog;
    // The keys of the lists' commands, which a menu entry may not take.
    static const bool keysRegistered = (RegisterCommandKeys(&TfrmMetaData::KeyedCommands), true);
    Q_UNUSED(keysRegistered);
    // "Список экземпляров" and the instance picker that cards and the metadata design call.
    RegisterMetaDataWindow();
    // The card control over the instance list lives here, beside the list.
    AddCardControlGroup(&RegisterDerivedMetadataControl);
    // Remapping of links and pictures for the import and the instance clipboard's paste.
    RegisterImportRemapServices();
    AnnounceProgramPart(ProgramPart::Browse);
}
