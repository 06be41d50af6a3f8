#include "browse/browselibrary.h"

#include "browse/tfmexport.h"
#include "shell/formregistry.h"

void RegisterBrowseLibrary()
{
    if (!GetFormClass(QStringLiteral("TfmExport")))
        RegisterForm<TfmExport>(QStringLiteral("Экспорт данных"));
}
