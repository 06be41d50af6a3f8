#pragma once

#include "platform/richview/rvdata.h"

#include <QString>

#include <functional>
#include <optional>

class IRvHostedControl;
class RvDocument;
class RvStyleSheet;

// The model written as HTML with CSS classes (the engine's own form; doc/formats/rvxml.md, section 10,
// names the classes). Output is well-formed XML apart from the style block of Head and Page modes:
// every element closed, every attribute quoted, text and attribute values escaped.

enum class RvHtmlMode {
    Body, // the items only
    Head, // "<html><head>" with the style block only
    Page, // the whole page: head with styles and body
};

// How a paragraph is written.
struct RvHtmlParaForm {
    enum Kind { Class, Element, NoElement };
    Kind kind = Class;
    QString element; // Element: the element name (a letters-and-digits name the hook has checked)
};

class RvHtmlWriter;

// Hooks: each one that is set replaces the engine's default for its part.
struct RvHtmlHooks {
    // The src of a picture or hot picture; an empty text writes no picture. Default: a data: URL of the
    // picture's bytes.
    std::function<QString(const RvDocument &doc, const RvItem &item)> pictureLocation;
    // Called before each item is written (tables included); writes whatever it likes to out and returns
    // false when the item is not to be written.
    std::function<bool(const RvData &data, const RvItem &item, QString &out)> beforeItem;
    // The text of a control item (written as it is); default: nothing.
    std::function<QString(IRvHostedControl *control)> controlText;
    // The text written after "href=" for a link's tag (it carries its own quotes); a text beginning with
    // "!" is written inside "<noindex>". Default: the tag as a quoted, escaped value.
    std::function<QString(const QString &tag)> anchorUrl;
    // Writes a whole table and returns true; false leaves it to the engine. cellContent writes the
    // items of a cell at the writer's current end.
    std::function<bool(RvHtmlWriter &writer, const RvItem &table)> tableForm;
    // The form of a paragraph by paragraph style number; default: <p class="...">.
    std::function<RvHtmlParaForm(int paraNo)> paragraphForm;
};

class RvHtmlWriter {
public:
    RvHtmlWriter(const RvDocument &doc, RvHtmlHooks hooks = {});

    QString write(RvHtmlMode mode);

    // For table hooks: the output so far, the document and a cell's content written at the end.
    QString &out() { return m_out; }
    const RvDocument &document() const { return m_doc; }
    void writeContainer(const RvData &data);

    // Escaping for element text and attribute values (quotes included).
    static void escape(QString &out, const QString &text);
    static QString escaped(const QString &text);
    static QString colorText(const QColor &color);

private:
    void writeItems(const RvData &data, const QList<RvItem> &items);
    void writeItem(const RvData &data, const RvItem &item);
    // The anchor of a linked item (a text or a panel in a link's style, with an address) opened, and
    // how it is to be closed: a link the address hook marks as not to be indexed is also a <noindex>.
    enum class LinkOpened { None, Link, NoIndex };
    LinkOpened openLink(const RvItem &item);
    void closeLink(LinkOpened link);
    void writeTable(const RvItem &item);
    void openParagraph(int paraNo);
    void closeParagraph();

    const RvDocument &m_doc;
    RvHtmlHooks m_hooks;
    QString m_out;
    RvHtmlParaForm m_para;
    bool m_paraOpen = false;
};

// The CSS of a style sheet: "/*----------Text Styles----------*/", the text styles, then
// "/*----------Para Styles----------*/" and the paragraph styles, one rule per style.
class RvCssWriter {
public:
    static QString write(const RvStyleSheet &sheet);
    // The class names the HTML uses: CSSName when it is a plain CSS name (letters, digits, "_", "-",
    // not beginning with a digit or "-"), otherwise "rvts<n>" for text, "rvps<n>" for paragraph and
    // "rvls<n>" for list styles.
    static QString textClass(const RvStyleSheet &sheet, int styleNo);
    static QString paraClass(const RvStyleSheet &sheet, int paraNo);
    static QString listClass(const RvStyleSheet &sheet, int listNo);
};
