// The remapping routines in the running program: questions in message boxes, choices in the instance
// picker, look-ups through the data module; and the neighbour services that the instance paste and the
// import call.

#include "browse/importremap.h"

#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"

// Builds a remap environment whose four callbacks forward to the program's own yes/no box,
// instance picker and data-module look-ups. Each call returns a new environment value.
TRemapEnvironment ProgramRemapEnvironment()
{
    TRemapEnvironment env;
    // The answer of the program's yes/no box is passed back unchanged.
    env.AskYesNo = [](const QString &question) { return AskYesNo(question); };
    env.SelectInstances = [](int btForBrowse, const QString &caption, const QString &prompt, TChosenInstances &list,
                             int idBaseType, bool allowCreate, bool multiSelect, int idInstance) {
        // Every picker argument, including the list that the picker fills, is passed through
        // unchanged.
        return SelectInstances(btForBrowse, caption, prompt, list, idBaseType, allowCreate, multiSelect, idInstance);
    };
    // Without a data module both look-ups give 0 rather than dereferencing a null dm.
    env.BaseTypeIdByAlias = [](const QString &alias) { return dm ? dm->GetBaseTypeIdByAlias(alias) : 0; };
    env.DerivedAttribRootType = [](const QString &alias) { return dm ? dm->GetDerivedAttribRootType(alias) : 0; };
    return env;
}

// Fills the slots of the shared neighbour services with the program's remapping routines. The
// slots set here are filled only once this has run.
void RegisterImportRemapServices()
{
    // The services are taken by reference, so the assignments below change the one object that
    // NeighbourServices returns.
    TNeighbourServices &services = NeighbourServices();
    services.ResolveDerivedLinks = [](QDomElement AttribNode, const TDerivedAttrib &Attrib, QStringList &IdMap,
                                      QStringList *Log, int IdBaseType, const QString &PromptPrefix,
                                      const QString &ObjectName, const TStopCheck &StopCheck,
                                      const TUnknownIdHandler &OnUnknownId, bool NoDialogs, bool CancelEnds) {
        // Each call builds a fresh program environment and hands every argument on unchanged,
        // returning the routine's result.
        return ResolveDerivedLinks(ProgramRemapEnvironment(), AttribNode, Attrib, IdMap, Log, IdBaseType, PromptPrefix,
                                   ObjectName, StopCheck, OnUnknownId, NoDialogs, CancelEnds);
    };
    services.RemapRichTextImages = [](QDomElement AttribNode, const TBaseAttrib &Attrib, QStringList &IdMap,
                                      const QString &InstanceName, QStringList *Log, const TStopCheck &StopCheck,
                                      bool NoDialogs) {
        // Like the image-map slot below, this lambda returns nothing and only forwards to the
        // routine with a fresh environment.
        RemapRichTextImages(ProgramRemapEnvironment(), AttribNode, Attrib, IdMap, InstanceName, Log, StopCheck, NoDialogs);
    };
    services.RemapImageMapImages = [](QDomElement AttribNode, const TBaseAttrib &Attrib, QStringList &IdMap,
                                      const QString &InstanceName, QStringList *Log, const TStopCheck &StopCheck,
                                      bool NoDialogs) {
        RemapImageMapImages(ProgramRemapEnvironment(), AttribNode, Attrib, IdMap, InstanceName, Log, StopCheck, NoDialogs);
    };
}
