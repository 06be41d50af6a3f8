/*
 * Makes the metadata library's windows reachable by registering the base-types and
 * presentation-elements forms by class name and by installing the openers of container,
 * page-template and slot cards into their hooks. Each step is skipped when it is already done, so
 * a repeated call changes nothing and a hook set beforehand is kept.
 */
#include "metadata/metadatalibrary.h"

#include "metadata/basetypes/tfmbasetypes.h"
#include "metadata/pages/tfmcont.h"
#include "metadata/pages/tfmpage.h"
#include "metadata/pages/tfmslot.h"
#include "metadata/pages/tfmslots.h"
#include "shell/main/formregistry.h"

void RegisterMetadataLibrary()
{
    if (!GetFormClass(QStringLiteral("TfmBaseTypes")))
        RegisterForm<TfmBaseTypes>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Управление базовыми типами")));
    if (!GetFormClass(QStringLiteral("TfmSlots")))
        RegisterForm<TfmSlots>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Элементы презентации")));
    // The cards of the page items open from the presentation elements.
    if (!ShowContainerCard)
        ShowContainerCard = OpenContainerCard;
    if (!ShowPageTemplateCard)
        ShowPageTemplateCard = OpenPageTemplateCard;
    if (!ShowSlotCard)
        ShowSlotCard = OpenSlotCard;
}
