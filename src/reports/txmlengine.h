#pragma once

#include "reports/tcmprintengine.h"

#include <QString>
#include <QVariant>

#include <memory>

class QDomElement;

namespace qv::data {
class Query;
}
namespace qv::xml {
class XmlDocument;
}

// The common base of the engines driven by an XML template in the report folder: loads the template,
// answers the parameter step from its "params" element, builds the template's SQL texts into queries
// bound to the report's parameter values, and runs its "prepare" and "finally" commands.
//
// Template SQL comes from local files of the report folder and runs as written with the user's rights;
// the files are trusted configuration. Parameter values are always bound, never spliced into the SQL.
//
// Parameter values travel through the template as one text whatever the locale: dates and date-times
// "yyyy-mm-ddThh:nn:ss", numbers with ".", yes/no "1"/"0", Null as an empty text. GetParamValue gives
// them back typed by the parameter's datatype; fixed texts are also read as "dd.mm.yyyy" dates and
// numbers with ",".
class TXMLEngine : public TParamEngine {
public:
    TXMLEngine();
    ~TXMLEngine() override;
    QStringList ClassNames() const override;

    // Resolves FileName in the report folder (FileName receives the path) and loads it into Template.
    // Throws qv::Exception "Не найден файл "%s"!" for a missing file and the parser's error for a text
    // that is not well-formed.
    virtual void LoadTemplate(QString &FileName);

    // The "*.xml" files of the report folder, names only.
    void GetReportFiles(QStringList &Strings) override;
    // Appends the names of the template's parameters; any error ends the list silently.
    void GetReportParams(const QString &ReportFile, QStringList &Strings) override;

    bool IsAdvancedParam(int Index) override;
    bool IsInputParam(int Index) override;
    void GetParamName(int Index, QString &Name) override;
    int GetParamCount() override;
    TParamType GetParamType(int Index) override;
    // True at once when the template has no "params" element, else the inherited step.
    bool PrepareReportParams(int IdReport, const QString &Caption, const TParamCallback &ParamCallback,
                             void *UserData) override;
    std::unique_ptr<TParamRec> CreateParamRec(int Index) override;
    // Writes the value's text into the parameter's "value" child (made when missing).
    void SetParamValue(int Index, const QVariant &Value) override;

    // The typed value of the parameter whose cleaned name equals the cleaned Name; Null when there is
    // no such parameter or its value text is empty.
    void GetParamValue(const QString &Name, QVariant &Value);
    QVariant ParamValue(const QString &Name);
    int FindParamIndex(const QString &Name);
    // The parameter element, or a null element.
    QDomElement FindParamNode(const QString &Name);

    // A query with the SQL on Connection (OnConnection) or ParamConnection, its parameters typed and
    // holding the template's values; neither opened nor executed.
    std::unique_ptr<qv::data::Query> CreateCommandQuery(const QString &SQL, bool OnConnection);
    void RunPrepareCommands();
    void RunFinallyCommands();
    // The layout file of the loaded template: its TemplateName resolved in the report folder, else the
    // template's own file (ResolvedFile) with its extension changed to Extension (with its dot).
    QString TemplateLayoutFile(const QString &ResolvedFile, const QString &Extension) const;
    // Whether the report asks for a confirmation ("confirm" of vw_main_reports; Null counts as yes). True
    // for id 0 (no stored report, no setting); false when the query fails.
    bool ReportNeedsConfirm(int IdReport);

    // The template of the current run; null outside a run.
    std::unique_ptr<qv::xml::XmlDocument> Template;

protected:
    // The root element's attribute (empty when missing) and the named child of the root.
    QString RootAttribute(const QString &Name) const;
    QDomElement RootChild(const QString &Name) const;
    QDomElement ParamElement(int Index) const;
    void FreeTemplate();

private:
    void RunCommandList(const QString &ElementName);
};

// The TParamType of a datatype text ("ptString", "ptDate", ...; compared without case); ptUnknown for a
// text that names none.
TParamType XmlParamTypeOfName(const QString &Name);
// The stored text of a parameter value (see TXMLEngine) and the value of a stored text for a type.
QString XmlParamValueText(const QVariant &Value);
QVariant XmlParamTextValue(const QString &Text, TParamType Type);
// The field type a parameter of the type is bound as: ptDate as a date, ptDateTime as a date-time, the
// others as ParamTypeToFieldType says.
qv::data::FieldType XmlParamFieldType(TParamType Type);
// Template reading: an attribute (empty when missing), a yes/no attribute (true only for "1"), the text
// of an element's first child node (text or CDATA; empty without one).
QString XmlTemplateAttribute(const QDomElement &Element, const QString &Name);
bool XmlTemplateFlag(const QDomElement &Element, const QString &Name);
QString XmlTemplateFirstText(const QDomElement &Element);

// The design handler of the XML engines: the template file in the XML code editor, written back in the
// encoding it was read in. A missing file does nothing.
void EditXmlTemplate(TCMPrintEngine *Engine, const QString &ReportFile);
// The editor step of EditXmlTemplate, replaceable by tests: edits the lines, true for OK.
using TXmlTemplateEditor = std::function<bool(QStringList &lines, const QString &caption)>;
TXmlTemplateEditor SetXmlTemplateEditor(TXmlTemplateEditor Editor);
