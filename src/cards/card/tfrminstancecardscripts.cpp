/*
 * Exposes the instance card's script routines and runs the layout's scripts. A fixed table pairs
 * each routine's name, script declaration and host callable; GetScriptDeclarations lists the
 * declarations, and GetScriptFunction hands out a callable by its index in that table. Each
 * callable first turns the form it is given into the card and fails with ECardError for any other
 * form. RunScripts runs the layout's script components marked for an event, and for the saving
 * event it turns a failed step into an ECardError that stops the save.
 */
#include "cards/framework/ecarderror.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/framework/tzrattributecontrol.h"
#include "cards/scripting/tzrcustomscript.h"
#include "cards/scripting/zrscriptimports.h"
#include "platform/controls/panel.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"

#include <QAction>
#include <QPointer>

namespace {

// Every routine goes through here, so a routine called from a window that is not an instance card
// fails instead of acting on it.
TfrmInstanceCard &cardScriptsForm(QObject *Form)
{
    auto *card = qobject_cast<TfrmInstanceCard *>(Form);
    if (!card)
        throw ECardError(TfrmInstanceCard::tr("Подпрограмма доступна только в карточке экземпляра"));
    return *card;
}

// A base type by its alias; an empty alias is the card's own type.
int cardScriptsType(TfrmInstanceCard &card, const QString &Alias)
{
    if (Alias.isEmpty())
        return card.IdBaseType;
    const int type = dm->GetBaseTypeIdByAlias(Alias);
    // A result of 0 is taken as no such type and fails the routine.
    if (type == 0)
        throw ECardError(TfrmInstanceCard::tr("Неверно указан псевдоним базового типа"));
    return type;
}

struct CardScriptRoutine {
    const char *Name;
    const char *Declaration;
    TZRScriptHostRoutine Call;
};

// Built once on first use, so the addresses GetScriptFunction hands out stay valid. The order sets
// the indices: SAVECHANGES is 0 and SELECTINSTANCE is 8, nine routines in all.
const std::vector<CardScriptRoutine> &cardScriptRoutines()
{
    static const std::vector<CardScriptRoutine> routines{
        {"SAVECHANGES", "procedure SAVECHANGES",
         [](QObject *f, const QVariantList &) {
             cardScriptsForm(f).SaveValues();
             return QVariant();
         }},
        {"IDINSTANCE", "function IDINSTANCE: INTEGER",
         [](QObject *f, const QVariantList &) { return QVariant(cardScriptsForm(f).IdInstance); }},
        {"ABORT", "procedure ABORT",
         [](QObject *f, const QVariantList &) {
             // CanClose sets MayClose true before the close scripts and reads it afterwards, so
             // ABORT in a close script keeps the card open.
             cardScriptsForm(f).MayClose = false;
             return QVariant();
         }},
        {"SHOWCARD", "function SHOWCARD(IDINSTANCE: INTEGER; BASETYPEALIAS: STRING): INTEGER",
         [](QObject *f, const QVariantList &a) {
             TfrmInstanceCard &card = cardScriptsForm(f);
             // A missing argument reads as an empty QVariant: no alias means the card's own type,
             // and no id means 0.
             const int type = cardScriptsType(card, a.value(1).toString());
             return QVariant(ShowInstanceCardModal(a.value(0).toInt(), type, nullptr, false));
         }},
        {"IDBASETYPE", "function IDBASETYPE: INTEGER",
         [](QObject *f, const QVariantList &) { return QVariant(cardScriptsForm(f).IdBaseType); }},
        {"ATTRIBVALUE", "function ATTRIBVALUE(ALIAS: STRING): STRING",
         [](QObject *f, const QVariantList &a) {
             return QVariant(cardScriptsForm(f).GetAttribValueText(a.value(0).toString()));
         }},
        {"ATTRIBCONTROL", "function ATTRIBCONTROL(ALIAS: STRING): TZRATTRIBUTECONTROL",
         [](QObject *f, const QVariantList &a) {
             // Only controls of base attributes are searched (Derived false); a control that is
             // not a TZRAttributeControl gives a null object.
             return QVariant::fromValue<QObject *>(
                 qobject_cast<TZRAttributeControl *>(cardScriptsForm(f).FindAttribControl(a.value(0).toString(), false)));
         }},
        {"SETPUBLISHVISIBLE", "procedure SETPUBLISHVISIBLE(VALUE: BOOLEAN)",
         [](QObject *f, const QVariantList &a) {
             cardScriptsForm(f).SetStatusActionsVisible(a.value(0).toBool());
             return QVariant();
         }},
        {"SELECTINSTANCE",
         "function SELECTINSTANCE(ACAPTION: STRING; APROMPT: STRING; ABASETYPE: STRING; AGROUPTYPE: STRING): INTEGER",
         [](QObject *f, const QVariantList &a) {
             TfrmInstanceCard &card = cardScriptsForm(f);
             QStringList chosen;
             // The fourth argument (AGROUPTYPE) goes in as the browse type, and the third
             // (ABASETYPE) as the type.
             card.SelectInstancesInto(a.value(0).toString(), a.value(1).toString(), false, chosen,
                                      dm->GetBaseTypeIdByAlias(a.value(3).toString()),
                                      dm->GetBaseTypeIdByAlias(a.value(2).toString()));
             // The result is the id of the first chosen "<id>=<name>" line, or 0 when nothing was
             // chosen.
             return QVariant(chosen.isEmpty() ? 0 : CardInstanceList::Id(chosen.first()));
         }},
    };
    return routines;
}

} // namespace

void TfrmInstanceCard::GetScriptDeclarations(QStringList &Declarations)
{
    Declarations.clear();
    for (const CardScriptRoutine &r : cardScriptRoutines())
        Declarations.append(QString::fromLatin1(r.Declaration));
}

void TfrmInstanceCard::GetScriptFunction(void *&Proc, QString &Name, int Index)
{
    const auto &routines = cardScriptRoutines();
    // An index outside 0..8 gives a null Proc and an empty name.
    if (Index < 0 || Index >= int(routines.size())) {
        Proc = nullptr;
        Name.clear();
        return;
    }
    Proc = const_cast<TZRScriptHostRoutine *>(&routines[size_t(Index)].Call);
    Name = QString::fromLatin1(routines[size_t(Index)].Name);
}

void TfrmInstanceCard::RunScripts(int Event)
{
    if (!pRoot)
        return;
    const auto action = static_cast<ZRTypes::TZRScriptAction>(Event);
    // The scripts are collected first and held by QPointer, so one that is freed while an earlier
    // script runs is skipped rather than used.
    QList<QPointer<TZRCustomScript>> scripts;
    for (qv::Component *component : pRoot->components())
        if (auto *script = qobject_cast<TZRCustomScript *>(component); script && script->Actions().testFlag(action))
            scripts.append(script);
    for (const QPointer<TZRCustomScript> &script : std::as_const(scripts)) {
        if (!script)
            continue;
        // For any other event the whole script runs, and its outcome is not checked.
        if (action != ZRTypes::saInstanceSaving) {
            script->ExecuteScript(false);
            continue;
        }
        // A saving script is a step of the save: when it fails or the user stops it, nothing is stored
        // and the card keeps its changes.
        const QString failure = script->ExecuteStep();
        if (!failure.isEmpty())
            throw ECardError(failure + u'\n' + tr("Сохранение прервано: изменения карточки не сохранены."));
    }
}
