#include "metadata/metadatalibrary.h"

#include "metadata/tfmbasetypes.h"
#include "shell/formregistry.h"

void RegisterMetadataLibrary()
{
    if (!GetFormClass(QStringLiteral("TfmBaseTypes")))
        RegisterForm<TfmBaseTypes>(QStringLiteral("Управление базовыми типами"));
}
