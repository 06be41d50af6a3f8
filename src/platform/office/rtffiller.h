#pragma once

#include "platform/core/exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// The RTF template filler: reads an RTF layout with the tags of doc/formats/rtf-template.md, repeats its
// bands over named data sets, puts in field values and function results, and writes the filled RTF.
// It knows only data sets and functions by name; where they come from is the caller's business.

namespace qv {

// A field of a data set's current record as the filler sees it.
struct RtfFieldValue {
    QString text;   // the display text written into the document
    QVariant value; // the typed value, handed to functions
    int type = 0;   // the data set's own type code, handed to functions as it is
};

// A data set the layout addresses by name. The filler moves only the data sets its bands name; it never
// owns them.
class RtfDataSet {
public:
    virtual ~RtfDataSet();
    virtual QString name() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The index of the named field, -1 when there is none.
    virtual int fieldIndex(const QString &name) const = 0;
    // The field of the current record; only called while not eof.
    virtual RtfFieldValue field(int index) const = 0;
};

// One argument of a function call: a field (with its data set's type code and value) or a constant,
// handed over as its text.
struct RtfFunctionArgument {
    bool isField = false;
    QString text;   // the constant, or the field's display text
    QVariant value; // the field's value; the constant's text
    int type = 0;   // the field's type code; 0 for a constant
    QString dataSet;
    QString field;
};

// A registered function: its result text for the arguments. It may throw qv::Exception; the filler adds
// the tag's position to the text.
using RtfFunction = std::function<QString(const QList<RtfFunctionArgument> &arguments)>;

// A failure of the filler. Line and column (from 1) point at the first character of the tag in the
// layout's RTF source; 0 when the failure has no place in the layout (a file that cannot be read).
class RtfFillError : public Exception {
public:
    RtfFillError(const QString &message, const QString &layoutFile, int line, int column);
    const QString &reason() const { return m_reason; }
    int line() const { return m_line; }
    int column() const { return m_column; }

private:
    QString m_reason;
    int m_line;
    int m_column;
};

class RtfFiller {
public:
    RtfFiller(QString layoutFile, QString outputFile);
    ~RtfFiller();
    RtfFiller(const RtfFiller &) = delete;
    RtfFiller &operator=(const RtfFiller &) = delete;
    RtfFiller(RtfFiller &&) = default;

    const QString &layoutFile() const { return m_layoutFile; }
    const QString &outputFile() const { return m_outputFile; }

    // The data sets of the run, in order; a name used twice finds the first. Not owned.
    void setDataSets(const QList<RtfDataSet *> &dataSets);
    const QList<RtfDataSet *> &dataSets() const { return m_dataSets; }
    // Registers (or replaces) a function; names are compared exactly.
    void addFunction(const QString &name, RtfFunction function);
    bool hasFunction(const QString &name) const;

    // Reads the layout file, fills it and writes the output file (replacing it). Throws RtfFillError;
    // the output file is not written then.
    void execute();
    // The filled document for layout bytes (the layout file's name is used in error texts only).
    QByteArray fill(const QByteArray &layout);
    // Reads layout bytes and checks their tags and bands without filling; names of data sets, fields and
    // functions are checked only when filling. Throws RtfFillError for the first fault.
    static void check(const QByteArray &layout, const QString &layoutFile);

private:
    QString m_layoutFile;
    QString m_outputFile;
    QList<RtfDataSet *> m_dataSets;
    QList<std::pair<QString, RtfFunction>> m_functions;
};

// The text written as RTF in a code page: ASCII as it is, characters of the code page as \'hh, others as
// \uN? (inside {\uc1 ...} when UcSkip is not 1), "\", "{" and "}" escaped, line breaks as \line, tabs as
// \tab.
QByteArray rtfEncodeText(const QString &text, int codePage, int ucSkip = 1);

} // namespace qv
