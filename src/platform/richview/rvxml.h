#pragma once

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvxmlsettings.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class IRvHostedControl;

// Reader and writer of stored rich text ("rvxml", version 1; the format is defined in
// doc/formats/rvxml.md). The writer builds the text itself; the reader parses with QXmlStreamReader
// into a plain tree first and touches the model only when the whole input is sound.

constexpr int RVXML_VERSION = 1;

// A placeholder object of the model's placeholder list that stores its properties under "customdata".
class IRvXmlCustomData {
public:
    virtual ~IRvXmlCustomData() = default;
    // The element name: the class name the registry creates it by.
    virtual QString xmlClassName() const = 0;
    // An empty placeholder is not written (and not counted by "dataindex").
    virtual bool xmlIsEmpty() const = 0;
    // The non-default properties in declaration order; text values already package-escaped.
    virtual QList<QPair<QString, QString>> xmlAttributes() const = 0;
    // Sets the properties named by the attributes (values as parsed: package-unescaping is the
    // object's, as it knows which are texts).
    virtual void readXmlAttributes(const QList<QPair<QString, QString>> &attributes) = 0;
};

// Raised for malformed input (and any DOCTYPE); the model is left unchanged.
class ERvXmlError : public ERichViewError {
public:
    ERvXmlError(QString message, qint64 line, qint64 column);
    ~ERvXmlError() override;
    qint64 line() const { return m_line; }
    qint64 column() const { return m_column; }

private:
    qint64 m_line;
    qint64 m_column;
};

struct RvXmlWriteOptions {
    // Write the "style" element (style texts, clipboard selections).
    bool withStyles = false;
    // Keep picture bodies as Base64 ("data"); without it a picture is written by its tag only.
    bool withPictureData = true;
    // The stored text of a control item's hosted control; without it only controls that a reader
    // kept (loaded without a control hook) are written with their text, others with an empty text.
    std::function<QString(IRvHostedControl *control)> controlData;
};

struct RvXmlReadOptions {
    RvStyleLoadMode styleMode = RvStyleLoadMode::Map;
    // Creates a placeholder object by class name with the given owner; nullptr for an unknown class.
    std::function<QObject *(const QString &className, QObject *owner)> createCustomData;
    // The owner of created placeholder objects (the view); the document when not set.
    QObject *customDataOwner = nullptr;
    // Creates the hosted control of a control item from its stored text (nullptr: not creatable,
    // warning 1 and the text is kept).
    std::function<IRvHostedControl *(const QString &data)> createControl;
    // Called for every picture item read without a body (it is loaded by the tag's "dbId").
    std::function<void(RvDocument *doc, qint64 itemId, const QString &tag)> pictureWithoutBody;
};

struct RvXmlReadResult {
    int version = 0;         // 0 when the root had none
    bool partlyRead = false; // no or a later version, or unknown content: open read-only
    QList<int> warnings;     // load warning numbers 0-7, ascending, each once
    QStringList unknown;     // unknown elements ("name") and attributes ("element@name"), each once
    bool hasWarning(int n) const { return warnings.contains(n); }
};

// The whole document (or, with withStyles, document and style sheet) as text.
QString rvxmlWriteText(const RvDocument &doc, const RvXmlWriteOptions &options = {});
// The same as windows-1251 bytes with the XML declaration (clipboard, files).
QByteArray rvxmlWriteBytes(const RvDocument &doc, const RvXmlWriteOptions &options = {});
// A range of positions [from, to), exactly: the paragraphs it covers, the first and last cut at its
// ends, and the tables it reaches into whole; a range inside one table cell gives that cell's part, a
// range over cells of one table a table of those cells. With withStyles the sheet goes with it
// (clipboard).
QString rvxmlWriteRange(const RvDocument &doc, int from, int to, const RvXmlWriteOptions &options = {});
// A style sheet alone (a style text).
QString rvxmlWriteStyles(const RvStyleSheet &sheet);

// Replaces the content of the document with the one read (and, in Replace mode, the sheet). Tables
// nested deeper than RV_MAX_TABLE_NESTING give their cells' paragraphs to the deepest cell allowed;
// a text nested four times as deep is refused.
RvXmlReadResult rvxmlReadText(RvDocument &doc, const QString &text, const RvXmlReadOptions &options = {});
// The bytes decoded as their declaration says, then as rvxmlReadText.
RvXmlReadResult rvxmlReadBytes(RvDocument &doc, const QByteArray &bytes, const RvXmlReadOptions &options = {});
// Inserts the document's paragraphs at a position: the first paragraph's items continue the paragraph
// there, the others are paragraphs of their own. Placeholders resolve against the document's current
// placeholder list (swap it first to insert against another one). A table that would nest deeper than
// RV_MAX_TABLE_NESTING there gives its cells' paragraphs instead, cell after cell.
RvXmlReadResult rvxmlInsertText(RvDocument &doc, int position, const QString &text,
                                const RvXmlReadOptions &options = {});
// Whether a fragment brings anything to insert: more than one paragraph, or one that is not empty.
// Malformed input raises ERvXmlError.
bool rvxmlFragmentHasContent(const QString &text);
// Reads a style text into a sheet (the "style" element; the document part may be absent).
RvXmlReadResult rvxmlReadStyles(RvStyleSheet &sheet, const QString &text);
