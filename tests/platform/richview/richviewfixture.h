/*
 * Builds fixed test inputs and records what the model does to them, so that tests can assert on
 * side effects. LoggingOwner writes one line per AttachItem or SetItemsStyle call into a
 * QStringList it does not own, remembers the id of each attached item, and on SetItemsStyle pushes
 * the new style number onto all of those ids through the document it was given. The log and the
 * document must therefore outlive the owner. LoggingControl keeps every message number it
 * receives, in order. addText and the sheet builders only append through the document's own calls.
 */
#pragma once

// Small helpers shared by the rich-text model tests: a sheet, an owner that logs what the model
// tells it, a hosted control that logs its messages, and item builders.

#include "platform/richview/iqelrvitemowner.h"
#include "platform/richview/irvhostedcontrol.h"
#include "platform/richview/rvdocument.h"

#include <QObject>
#include <QStringList>
#include <QTextCharFormat>

namespace rvtest {

// A list style of one level numbered "1.", "2.", ...
inline RvListStyle decimalList(const QString &name)
{
    RvListStyle list;
    list.StyleName = name;
    RvListLevel level;
    level.ListType = RvListType::Decimal;
    level.FormatString = QStringLiteral("%0:s.");
    list.Levels = {level};
    return list;
}

inline RvStyleSheet sampleSheet()
{
    RvStyleSheet sheet;
    // Index 0 is written directly, so the default sheet must already hold a text style; the styles
    // appended below come after it.
    sheet.TextStyles[0].SpecialSize = 12;
    RvTextStyle bold;
    bold.StyleName = QStringLiteral("Bold");
    bold.Style = rvfsBold;
    sheet.TextStyles.append(bold);
    RvTextStyle link;
    link.StyleName = QStringLiteral("Link");
    link.Jump = true;
    link.Color = Qt::blue;
    sheet.TextStyles.append(link);
    RvParaStyle heading;
    heading.StyleName = QStringLiteral("Heading");
    heading.SpaceBefore = 12;
    sheet.ParaStyles.append(heading);
    RvListStyle numbers;
    numbers.StyleName = QStringLiteral("Numbers");
    RvListLevel level;
    level.ListType = RvListType::Decimal;
    level.FormatString = QStringLiteral("%0:s.");
    // Both levels start as copies of one decimal level; the second is then switched to lower-alpha
    // with a two-part format and a 48 indent.
    numbers.Levels = {level, level};
    numbers.Levels[1].FormatString = QStringLiteral("%0:s.%1:s)");
    numbers.Levels[1].ListType = RvListType::LowerAlpha;
    numbers.Levels[1].LeftIndent = 48;
    sheet.ListStyles.append(numbers);
    return sheet;
}

// An owner that writes every call into a shared log and restyles its items when asked.
class LoggingOwner : public QObject, public IQELRVItemOwner {
public:
    LoggingOwner(QString name, QStringList *log, RvDocument *doc) : m_name(std::move(name)), m_log(log), m_doc(doc) {}

    // The id is stored before logging; the line reads the item's text back from the document and
    // adds " in cell" only when data.isCell() holds.
    void AttachItem(const RvItem &item, const RvData &data) override
    {
        items.append(item.id);
        m_log->append(QStringLiteral("%1 attach %2%3")
                          .arg(m_name, m_doc->itemText(item), data.isCell() ? QStringLiteral(" in cell") : QString()));
    }
    // The data argument is ignored: every id collected by AttachItem is restyled, in attach order.
    void SetItemsStyle(const RvData &, int styleNo) override
    {
        m_log->append(QStringLiteral("%1 style %2").arg(m_name).arg(styleNo));
        for (qint64 id : items)
            m_doc->setItemStyleNo(id, styleNo);
    }
    // Hands the index back unchanged.
    int GetStoredIndex(const QList<QObject *> &, int index) override { return index; }
    // hasValue starts true; clearing it lets a test model an owner with no value.
    bool HasValue() const override { return hasValue; }

    QList<qint64> items;
    bool hasValue = true;

private:
    QString m_name;
    QStringList *m_log;
    RvDocument *m_doc;
};

class LoggingControl : public IRvHostedControl {
public:
    // Width is fixed at 40 and height follows the host's point size, so a 12 pt host gives 40 x
    // 12.
    QSizeF measure(const QTextCharFormat &hostFormat) override { return QSizeF(40, hostFormat.fontPointSize()); }
    void paint(QPainter *, const QRectF &, const QTextCharFormat &) override {}
    QString hint() const override { return QStringLiteral("hint"); }
    void doubleClick() override {}
    void message(int message, qint64) override { messages.append(message); }

    QList<int> messages;
};

// With the defaults the item has style 0 and continuesLine false; the returned item is the one
// appendItem hands back.
inline RvItem addText(RvDocument &doc, const QString &text, bool continues = false, int styleNo = 0)
{
    RvNewItem item = doc.newItem(RvItemKind::Text);
    item.text = text;
    item.continuesLine = continues;
    item.styleNo = styleNo;
    return doc.appendItem(item);
}

} // namespace rvtest
