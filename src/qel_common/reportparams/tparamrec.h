#pragma once

#include "platform/data/datasets/fieldtype.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct TParamControlClass;

// The type of a report parameter; the ordinal is the number stored with report definitions.
enum TParamType { ptString = 0, ptFloat = 1, ptInt = 2, ptLogical = 3, ptMemo = 4, ptDate = 5, ptDateTime = 6, ptUnknown = 7 };

// The kind of editor an advanced parameter description asks for.
enum TAdvancedType : quint8 { atDialogGrid = 0, atList = 1, atCombo = 2, atDirectory = 3, atCustom = 4 };

// The name of a kind ("atCombo"), and the kind of a name (compared without case); false when the text
// names none.
QString AdvancedTypeName(TAdvancedType kind);
bool AdvancedTypeOfName(const QString &name, TAdvancedType &kind);

// What every report parameter and formula has: a name callers match it by and a hint (for a formula, its
// text). Value is Null until a value is set.
class TParamBase {
public:
    TParamBase(const QString &Name, const QString &Hint);
    virtual ~TParamBase();
    TParamBase(const TParamBase &) = delete;
    TParamBase &operator=(const TParamBase &) = delete;

    bool Assigned = false;
    QVariant Value;
    QString Name;
    QString Hint;
};

// The advanced description of a parameter: which lookup editor shows it and where its values come from.
// ControlClass is looked up (by ClassName) only for atCustom, and Description is kept only when it was
// found. Options are "name=value" entries ("height", "not").
class TParamAdvanced {
public:
    TParamAdvanced(TAdvancedType Kind, const QStringList *Options, const QString &Description, const QString &ClassName,
                   const QString &MasterParameter, const QString &SelectField, const QString &DisplayField,
                   const QString &SelectString);
    ~TParamAdvanced();

    // The value of an option, empty when absent; whether it exists.
    QString Option(const QString &name) const;
    bool HasOption(const QString &name) const;

    TAdvancedType Kind;
    std::shared_ptr<const TParamControlClass> ControlClass;
    QString ClassName;
    QStringList Options;
    QString SelectString;
    QString SelectField;
    QString DisplayField;
    QString MasterParameter;
    QString Description;
};

// A report parameter as the engines and the derived file control build it and the parameter dialog shows
// it. The record owns its advanced description. Value and Assigned change only through SetValue and
// ClearValue.
class TParamRec : public TParamBase {
public:
    // AdvancedXML "1" with ptDate makes a ptDateTime parameter without an advanced part; any other text
    // is read by ReadAdvanced (throwing qv::Exception for a text that does not parse).
    TParamRec(const QString &Name, TParamType ParamType, bool SaveValue, bool AlwaysPrompt, const QVariant &Default,
              const QString &AdvancedXML, const QString &Hint = QString(), const QString &DisplayName = QString());
    // The same with a ready description, which the record takes over (may be null).
    static std::unique_ptr<TParamRec> CreateAdvanced(const QString &Name, std::unique_ptr<TParamAdvanced> Advanced,
                                                     TParamType ParamType, bool SaveValue, bool AlwaysPrompt,
                                                     const QVariant &Default, const QString &Hint = QString(),
                                                     const QString &DisplayName = QString());

    // Reads an ImportParam document: nullptr for blank text; throws qv::Exception with the XML reader's
    // error for text that is no well-formed document, or lacks the text of SelectString, DisplayField
    // or SelectField. Document type declarations are refused, so no entity is ever expanded.
    static std::unique_ptr<TParamAdvanced> ReadAdvanced(const QString &Text);

    void SetValue(const QVariant &value);
    void ClearValue();

    std::unique_ptr<TParamAdvanced> Advanced;
    QString DisplayName;
    QVariant Default;
    bool SaveValue = false;
    bool AlwaysPrompt = false;
    TParamType ParamType = ptString;

private:
    TParamRec(const QString &Name, TParamType ParamType, bool SaveValue, bool AlwaysPrompt, const QVariant &Default,
              const QString &Hint, const QString &DisplayName, std::unique_ptr<TParamAdvanced> Advanced);
};

// A formula of a report: Name is the parameter it belongs to, Hint holds the formula text.
class TFormulaRec : public TParamBase {
public:
    TFormulaRec(const QString &Name, const QString &FormulaName, const QString &Formula);
    const QString &Formula() const { return Hint; }

    QString FormulaName;
};

// The index of the first record whose Name equals name exactly (with case), -1 when none.
template <typename List> int IndexOfParam(const List &list, const QString &name)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i) && list.at(i)->Name == name)
            return i;
    }
    return -1;
}

qv::data::FieldType ParamTypeToFieldType(TParamType type);
TParamType FieldTypeToParamType(qv::data::FieldType type);

// Descriptions come from the database and from template files: a text holding a document type
// declaration is refused (qv::Exception) before it is parsed, so no entity of it is ever expanded.
void RefuseParamDescriptionDtd(const QString &text);

// The ImportParam document of a parameter without an advanced description, for editors of descriptions
// to start from.
QString EmptyImportParamText();
