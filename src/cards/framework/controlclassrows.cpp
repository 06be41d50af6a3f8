/*
 * Holds the fixed table that decides where each card component class is registered, and registers
 * a class by finding its name in that table. RegisterControlClass walks every row, compares names
 * without regard to case, and passes the class, its factory and the row data to the registration
 * call that the row names. A class named by several rows is registered once for each of them. A
 * class that no row names raises ECardError, so a new control class needs a row here before its
 * library registers it.
 */
#include "cards/framework/controlclassrows.h"

#include "cards/framework/dbcontrolclasses.h"
#include "cards/framework/ecarderror.h"

#include <QCoreApplication>

// Built on the first call and kept for the life of the program. Rows are numbered 1 to 66 in table
// order. TZRHugeMemoControl stands in two rows: row 10 with btText and row 17 with btString and
// btText.
const QList<TZRClassRow> &ControlClassRows()
{
    // The registrations in the order they run; the row number decides each class's place in its lists.
    static const QList<TZRClassRow> rows{
        {1, "TZRSimpleGraphicControl", TZRRowCall::AttributeControl, {btBlob}},
        {2, "TZRMRUControl", TZRRowCall::AttributeControl, {btString}},
        {3, "TZRDerivedComboControl", TZRRowCall::DerivedControl, {}},
        {4, "TZRPascalScript", TZRRowCall::ScriptClass, {}},
        {5, "TZRDerivedTextControl", TZRRowCall::DerivedControl, {}},
        {6, "TZRDerivedGridControl", TZRRowCall::DerivedControl, {}},
        {7, "TZRDerivedFileControl", TZRRowCall::DerivedControl, {}},
        {8, "TZRNumControl", TZRRowCall::AttributeControl, {btInt, btFloat}},
        {9, "TZRCalcControl", TZRRowCall::AttributeControl, {btInt, btFloat}},
        {10, "TZRHugeMemoControl", TZRRowCall::AttributeControl, {btText}},
        {11, "TZRBlobControl", TZRRowCall::AttributeControl, {btBlob}},
        {12, "TZRDateControl", TZRRowCall::AttributeControl, {btDate}},
        {13, "TZRDateTimeControl", TZRRowCall::AttributeControl, {btDate}},
        {14, "TZRBoolControl", TZRRowCall::AttributeControl, {btBool}},
        {15, "TZRTextControl", TZRRowCall::AttributeControl, {btString, btDate, btText, btInt, btFloat}},
        {16, "TZRMemoControl", TZRRowCall::AttributeControl, {btString, btText}},
        {17, "TZRHugeMemoControl", TZRRowCall::AttributeControl, {btString, btText}},
        {18, "TZRColorControl", TZRRowCall::AttributeControl, {btString}},
        {19, "TZRHyperLinkControl", TZRRowCall::AttributeControl, {btString}},
        {20, "TZRLabelControl", TZRRowCall::AttributeControl, {btString, btDate, btText, btInt, btFloat}},
        {21, "TZRRVXMLControl", TZRRowCall::AttributeControl, {btString, btText}},
        {22, "TZRRVStyleControl", TZRRowCall::AttributeControl, {btString, btText}},
        {23, "TZRXMLSynControl", TZRRowCall::AttributeControl, {btString, btText}},
        {24, "TZRSQLSynControl", TZRRowCall::AttributeControl, {btString, btText}},
        {25, "TZRHTMLSynControl", TZRRowCall::AttributeControl, {btString, btText}},
        {26, "TZRCSSSynControl", TZRRowCall::AttributeControl, {btString, btText}},
        {27, "TZRPerlSynControl", TZRRowCall::AttributeControl, {btString, btText}},
        {28, "TZRPHPSynControl", TZRRowCall::AttributeControl, {btString, btText}},
        {29, "TZRJScriptSynControl", TZRRowCall::AttributeControl, {btString, btText}},
        {30, "TZRVBScriptSynControl", TZRRowCall::AttributeControl, {btString, btText}},
        {31, "TZRVBSynControl", TZRRowCall::AttributeControl, {btString, btText}},
        {32, "TZRJavaSynControl", TZRRowCall::AttributeControl, {btString, btText}},
        {33, "TZRCPPSynControl", TZRRowCall::AttributeControl, {btString, btText}},
        {34, "TZRPasSynControl", TZRRowCall::AttributeControl, {btString, btText}},
        {35, "TZRPythonSynControl", TZRRowCall::AttributeControl, {btString, btText}},
        {36, "TZRFlashControl", TZRRowCall::AttributeControl, {btBlob}},
        {37, "TZROLEControl", TZRRowCall::AttributeControl, {btString, btText, btBlob}},
        {38, "TZRImageMapControl", TZRRowCall::AttributeControl, {btBlob}},
        {39, "TZRRemoteDataControl", TZRRowCall::AttributeControl, {btText}},
        {40, "TZRDerivedQueryControl", TZRRowCall::DerivedControl, {}},
        {41, "TZRSpeedButton", TZRRowCall::CardControl, {}},
        {42, "TZRSimpleButton", TZRRowCall::CardControl, {}},
        {43, "TZRBitButton", TZRRowCall::CardControl, {}},
        {44, "TZRStandardTextControl", TZRRowCall::AttributeControl, {btString, btDate, btText, btInt, btFloat}},
        {45, "TZRStandardDateControl", TZRRowCall::AttributeControl, {btDate}},
        {46, "TZRStandardDerivedControl", TZRRowCall::DerivedControl, {}},
        {47, "TZRCardProperties", TZRRowCall::ClassOnly, {}},
        {48, "TZRForumControl", TZRRowCall::ClassOnly, {}},
        {49, "TZRConferenceControl", TZRRowCall::ClassOnly, {}},
        {50, "TZRUserControl", TZRRowCall::ClassOnly, {}},
        {51, "TZRTopicsModerateControl", TZRRowCall::ClassOnly, {}},
        {52, "TZRMessagesModerateControl", TZRRowCall::ClassOnly, {}},
        {53, "TZRQuestionsModerateControl", TZRRowCall::ClassOnly, {}},
        {54, "TZRUserChangeControl", TZRRowCall::ClassOnly, {}},
        {55, "TZRStaticPageControl", TZRRowCall::ClassOnly, {}},
        {56, "TZRDerivedMetadataControl", TZRRowCall::DerivedControl, {}},
        {57, "TZRDBTextControl", TZRRowCall::DBControl, {}},
        {58, "TZRDBDateControl", TZRRowCall::DBControl, {}},
        {59, "TZRDBTimeControl", TZRRowCall::DBControl, {}},
        {60, "TZRDBVocControl", TZRRowCall::DBControl, {}},
        {61, "TZRDBMemoControl", TZRRowCall::DBControl, {}},
        {62, "TZRDBCheckBox", TZRRowCall::DBControl, {}},
        {63, "TZRDBComboControl", TZRRowCall::DBControl, {}},
        {64, "TZRDBVocComboControl", TZRRowCall::DBControl, {}},
        {65, "TZRLookupGrid", TZRRowCall::DerivedControl, {}},
        {66, "TZRLookupCombo", TZRRowCall::DerivedControl, {}},
    };
    return rows;
}

namespace zrobj {

void RegisterControlClass(const QMetaObject &Class, const Factory &Create)
{
    const QString name = qv::ClassRegistry::className(Class);
    bool found = false;
    // The loop does not stop at the first match: each matching row adds one registration, so
    // TZRHugeMemoControl is registered under row 10 and again under row 17.
    for (const TZRClassRow &row : ControlClassRows()) {
        // Case is ignored, so a class name that differs from its row only in letter case still
        // matches.
        if (name.compare(QLatin1StringView(row.ClassName), Qt::CaseInsensitive) != 0)
            continue;
        found = true;
        switch (row.Call) {
        case TZRRowCall::AttributeControl:
            // Attribute controls are registered under the row's value codes in the listed order;
            // the row number fixes their place in the lists.
            zrobj::RegisterAttributeControl(Class, Create, row.Codes, row.Row);
            break;
        case TZRRowCall::DerivedControl:
            zrobj::RegisterDerivedControl(Class, Create, row.Row);
            break;
        case TZRRowCall::ScriptClass:
            zrobj::RegisterScriptClass(Class, Create, row.Row);
            break;
        case TZRRowCall::CardControl:
            zrobj::RegisterCardControl(Class, Create, row.Row);
            break;
        case TZRRowCall::ClassOnly:
            // Class-only rows pass no row number, so their registration does not follow the table
            // order.
            zrobj::RegisterClassOnly(Class, Create);
            break;
        case TZRRowCall::DBControl:
            // Data-aware controls pass no factory: only the metaobject and the row number go into
            // their separate list.
            zrobj::RegisterDBControl(Class, row.Row);
            break;
        }
    }
    // Raised only when no row matched, with the class name in the message; nothing has been
    // registered for the class at that point.
    if (!found)
        throw ECardError(QCoreApplication::translate("controlclassrows", "Класс \"%1\" не предусмотрен таблицей регистрации элементов карточки").arg(name));
}

} // namespace zrobj
