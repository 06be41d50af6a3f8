/*
 * Wires the rich-text panel library into the running program. Registering installs the standard
 * panel controls and the attribute classes, points the library's static hooks at the program's
 * dialogs and at the data module dm, and queues the rich-text card control groups. Unregistering
 * undoes the first two steps and sets each of the nine hooks back to null. The card control groups
 * added here are left in place.
 */
#include "richtext_forms/richtextpanels.h"

#include "cards/framework/cardcontrolgroups.h"
#include "cards/framework/tzrattributecontrol.h"
#include "qel_common/basetypemodel/tbaseattrib.h"
#include "qel_common/basetypemodel/tderivedattrib.h"
#include "richtext/rvfattribfields.h"
#include "richtext/rvfstandardpanels.h"
#include "richtext_forms/tfmbaseeditor.h"
#include "richtext_forms/tfminsertattrib.h"
#include "richtext_forms/tfmrvftextcard.h"
#include "richtext_forms/tfmrvftopiccard.h"
#include "richtext_forms/tzrrvattribute.h"
#include "richtext_forms/tzrrvstylecontrol.h"
#include "richtext_forms/tzrrvxmlcontrol.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"

#include <QCoreApplication>

using qv::TRVAttribInfo;
using qv::TZRRVAttributeControl;
using qv::TZRRVBaseAttrib;
using qv::TZRRVDerivedAttrib;

void RegisterRichTextPanels()
{
    qv::registerStandardPanelControls();
    RegisterRVAttributes();
    qv::TRVFTextControl::EditTextHook = EditTextCard;
    qv::TRVFTopicControl::EditTopicHook = EditTopicCard;
    TZRRVBaseAttrib::EditBaseHook = EditBaseAttribField;
    // Gives the string value of an attribute control. Any other object gives false and leaves text
    // unchanged.
    TZRRVBaseAttrib::ControlTextHook = [](QObject *object, QString &text) {
        auto *control = qobject_cast<TZRAttributeControl *>(object);
        if (control == nullptr)
            return false;
        text = control->GetStringValue();
        return true;
    };
    // Builds a prompt with the attribute name in quotes and asks the user to pick one instance of
    // the derived base type under the root type. The picker writes the chosen id into id, and its
    // result is the hook's result.
    TZRRVDerivedAttrib::SelectInstanceHook = [](TZRRVDerivedAttrib *field, int &id) {
        const QString prompt = QCoreApplication::translate("RichTextPanels", "Выберите значение атрибута ") +
                               QLatin1Char('"') + field->AttribName + QLatin1Char('"');
        return SelectOneInstance(field->IdBaseTypeRoot, dm->GetBaseTypeName(field->IdBaseTypeDerived), prompt,
                                 field->IdBaseTypeDerived, id);
    };
    // Returns the display text of value id for alias. The text starts empty, so it stays empty if
    // the data module does not fill it.
    TZRRVDerivedAttrib::ValueTextHook = [](int id, const QString &alias) {
        QString text;
        dm->GetAttributeValueText(id, alias, text);
        return text;
    };
    TZRRVAttributeControl::BaseAttribLookup = [](const QString &alias, TRVAttribInfo &info) {
        // Without a data module every alias is reported as unknown.
        if (dm == nullptr)
            return false;
        const auto attrib = dm->GetBaseAttribByAlias(alias);
        // An unknown alias gives false and leaves info untouched.
        if (!attrib)
            return false;
        info.Name = attrib->Name;
        return true;
    };
    TZRRVAttributeControl::DerivedAttribLookup = [](const QString &alias, TRVAttribInfo &info) {
        if (dm == nullptr)
            return false;
        const auto attrib = dm->GetDerivedAttribByAlias(alias);
        if (!attrib)
            return false;
        info.Name = attrib->Name;
        // Unlike the base lookup, this one also fills the derived and root base type ids.
        info.IdBaseTypeDerived = attrib->IdBaseTypeDerived;
        info.IdBaseTypeRoot = attrib->IdBaseTypeRoot;
        return true;
    };
    TZRRVAttributeControl::InsertAttribHook = [](int idBaseType, bool derived, const QStringList &groups,
                                                 qv::TRVInsertAttribChoice &choice) {
        // The choice's alias, lock flag, group name and display alias go to the dialog along with
        // the type, the derived flag and the groups. The dialog's result is the hook's result.
        return ShowInsertAttribDialog(idBaseType, derived, choice.Alias, choice.Locked, groups, choice.GroupName,
                                      choice.DisplayAlias);
    };
    // The rich-text card controls join the card control classes when those are registered.
    AddCardControlGroup(&RegisterRVStyleControl);
    AddCardControlGroup(&RegisterRVXMLControl);
}

void UnregisterRichTextPanels()
{
    qv::unregisterStandardPanelControls();
    UnregisterRVAttributeClasses();
    // Each hook is cleared, so after shutdown the library no longer calls into the program's
    // dialogs or data module.
    qv::TRVFTextControl::EditTextHook = nullptr;
    qv::TRVFTopicControl::EditTopicHook = nullptr;
    TZRRVBaseAttrib::EditBaseHook = nullptr;
    TZRRVBaseAttrib::ControlTextHook = nullptr;
    TZRRVDerivedAttrib::SelectInstanceHook = nullptr;
    TZRRVDerivedAttrib::ValueTextHook = nullptr;
    TZRRVAttributeControl::BaseAttribLookup = nullptr;
    TZRRVAttributeControl::DerivedAttribLookup = nullptr;
    TZRRVAttributeControl::InsertAttribHook = nullptr;
}
