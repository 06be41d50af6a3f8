#include "metadata/metadatalibrary.h"

#include "metadata/tfmbasetypes.h"
#include "metadata/tfmcont.h"
#include "metadata/tfmpage.h"
#include "metadata/tfmslot.h"
#include "metadata/tfmslots.h"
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
