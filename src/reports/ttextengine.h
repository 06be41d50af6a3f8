#pragma once

#include "reports/txmlengine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv::data {
class DataSet;
struct FormatSettings;
} // namespace qv::data

// The text export engine "Экспорт в текстовый файл": one line per query row, fixed-width or separated
// fields, nested master/detail "rows", one file chosen in the save dialog or several named by the
// template's "filename" query in a chosen folder, in code page 1251 or, with encoding "oem", 866.
// Lines end with CR LF.
class TTextEngine : public TXMLEngine {
public:
    TTextEngine();
    ~TTextEngine() override;
    QStringList ClassNames() const override;

    bool CanPrint() override;
    void GetEngineName(QString &Name) override;
    void Execute(const QString &ReportFile, const QString &Caption, bool Show, const TParamCallback &ParamCallback,
                 void *UserData, int IdReport, QVariant &Result) override;
    // Appends the lines of one "rows" element; Master is the enclosing query (null at the top).
    void WriteRows(const QDomElement &RowsElement, qv::data::DataSet *Master);
    // Appends one line: the field elements of Fields over the current row of Query (see TextEngineLine),
    // with the formats of the current run.
    void WriteLine(const QDomElement &Fields, qv::data::DataSet *Query, int Ordinal, const QString &Quote,
                   const QString &Separator);

    QStringList Lines;
    QString FileName; // the file last chosen in the save dialog
    QString Folder;   // the folder last chosen in the folder dialog

    // The choice of the output: the folder dialog (Folder true) or the save dialog, with its title,
    // starting at Path; Path receives the choice. False when cancelled. Tests replace it.
    using TOutputChoice = std::function<bool(bool Folder, const QString &Title, QString &Path)>;
    static TOutputChoice ChooseOutput;

private:
    struct Context;
    void WriteRowsIn(Context &context, const QDomElement &RowsElement, qv::data::DataSet *Master,
                     int MasterOrdinal);
    Context *m_context = nullptr;
};

// The greatest "length" of a field element; a template with a greater one is refused.
constexpr int TextEngineMaxFieldLength = 65535;

// One line of a "rows" element: the field elements of fields over the current row of Query (null for
// none); Ordinal is the record number "ordinal" stands for (-1: empty). Throws qv::Exception for a
// field longer than TextEngineMaxFieldLength.
QString TextEngineLine(const QDomElement &Fields, qv::data::DataSet *Query, int Ordinal, const QString &Quote,
                       const QString &Separator, const qv::data::FormatSettings &Settings);
// The text of one value cut or padded to Length (when above 0): on the left with the first character of
// FillChar, else on the right with spaces; then quoted with the first character of Quote (doubled inside).
QString TextEngineFieldText(const QString &Text, int Length, const QString &FillChar, const QString &Quote);
// Whether blob bytes hold UTF-16LE text: an even, non-zero length; no unpaired surrogate, no private-use
// character and no control character but tab, CR and LF when read so; not plain text (every byte a
// printable 7-bit character, tab, CR or LF); and not UTF-8 text with characters beyond 7 bits (the
// form the system itself stores texts in).
bool TextEngineIsUnicodeText(const QByteArray &Bytes);
// The bytes of a file's text: code page 866 for an encoding exactly "oem", else code page 1251
// (characters neither holds become "?").
QByteArray TextEngineEncode(const QString &Text, const QString &Encoding);
// The file names of the "filename" query: after "\" became "/", a name must stay inside the folder
// (not empty, not absolute, no ".." part); returns the full path or throws qv::Exception naming it.
QString TextEngineFilePath(const QString &Folder, const QString &Name);

// Registers the text engine with the XML template editor as its design handler.
void RegisterTextEngine();
