#include "metadata/metadatalibrary.h"

#include "metadata/tfmbasetypes.h"
#include "metadata/tfmslots.h"
#include "shell/formregistry.h"

void RegisterMetadataLibrary()
{
    if (!GetFormClass(QStringLiteral("TfmBaseTypes")))
        RegisterForm<TfmBaseTypes>(QStringLiteral("Управление базовыми типами"));
    if (!GetFormClass(QStringLiteral("TfmSlots")))
        RegisterForm<TfmSlots>(QStringLiteral("Элементы презентации"));
}
