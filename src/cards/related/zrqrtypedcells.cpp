/*
 * Turns the stored text of a typed query cell into what the cell shows and into an editor widget,
 * and turns the editor back into text. DateOfText and DisplayText read stored or shown text, and
 * CreateEditor builds a widget for the kind from the shown text. EditorText tells the value's form
 * by the widget's class alone, so the write-back depends only on which editor CreateEditor made.
 */
#include "cards/related/zrqrtypedcells.h"

#include "qel_common/util/utils.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <limits>

namespace QueryTypedCells {

QDate DateOfText(const QString &text)
{
    // Blank text holds no date. Otherwise three readings are tried in turn: the locale's short
    // date, the same pattern with a four-digit year, and then ISO text.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QDate date = QLocale().toDate(t, QLocale::ShortFormat);
    if (!date.isValid())
        date = QLocale().toDate(t, QLocale().dateFormat(QLocale::ShortFormat).replace(QStringLiteral("yy"), QStringLiteral("yyyy")));
    if (!date.isValid()) {
        const QVariant iso = IsoTextToDate(t);
        if (!iso.isNull())
            date = iso.toDateTime().date();
    }
    return date;
}

bool KindOfWord(const QString &word, TBaseType &kind)
{
    try {
        // StrToBaseType throws on a word that names no kind. The throw comes before the
        // assignment, so kind keeps its earlier value.
        kind = StrToBaseType(word.trimmed());
        return true;
    } catch (...) {
        return false;
    }
}

QString DisplayText(TBaseType kind, const QString &text, DateText format)
{
    // Only ISO text is converted. Date text written in the system form already is a short date, so
    // it falls through and shows as it stands.
    if (kind == btDate && format == DateText::Iso) {
        const QVariant value = IsoTextToDate(text);
        return value.isNull() ? QString() : QLocale().toString(value.toDateTime().date(), QLocale::ShortFormat);
    }
    if (kind == btBool) {
        if (text == u"1")
            return QCoreApplication::translate("QueryTypedCells", "Да");
        if (text == u"0")
            return QCoreApplication::translate("QueryTypedCells", "Нет");
    }
    return text;
}

QWidget *CreateEditor(TBaseType kind, const QString &displayText, QWidget *parent)
{
    switch (kind) {
    case btDate: {
        auto *edit = new QDateEdit(parent);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        // The earliest date stands for "no date" (shown blank).
        edit->setSpecialValueText(QStringLiteral(" "));
        edit->setMinimumDate(QDate(1752, 9, 14));
        // Text holding no date leaves the edit at its minimum, which shows blank and which
        // EditorText reads back as empty.
        const QDate date = DateOfText(displayText);
        edit->setDate(date.isValid() ? date : edit->minimumDate());
        return edit;
    }
    case btBool: {
        auto *box = new QCheckBox(parent);
        // The text may be the stored "1" or the word DisplayText shows for it, so both load as
        // checked.
        box->setChecked(displayText == u"1" || displayText == QCoreApplication::translate("QueryTypedCells", "Да"));
        return box;
    }
    case btText: {
        auto *memo = new QPlainTextEdit(parent);
        memo->setPlainText(displayText);
        return memo;
    }
    case btFloat: {
        auto *spin = new QDoubleSpinBox(parent);
        // The range spans every finite double, so no loaded value is clamped. With six decimals
        // the spin box rounds, and 1.23456789 becomes 1.234568.
        spin->setRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
        spin->setDecimals(6);
        // A decimal comma is read as a point, and text that is no number loads as 0.
        spin->setValue(QString(displayText).replace(u',', u'.').trimmed().toDouble());
        return spin;
    }
    case btInt: {
        auto *spin = new QSpinBox(parent);
        spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        // Text that is no integer, such as "1.5", loads as 0.
        spin->setValue(displayText.trimmed().toInt());
        return spin;
    }
    case btString: {
        auto *edit = new QLineEdit(displayText, parent);
        return edit;
    }
    default:
        return nullptr;
    }
}

namespace {

bool typedCellNumber(const QString &text, double &value)
{
    bool ok = false;
    value = QString(text).replace(u',', u'.').trimmed().toDouble(&ok);
    return ok;
}

} // namespace

bool SameValue(TBaseType kind, const QString &a, const QString &b)
{
    // Equal texts match for every kind. Numbers compare by value, so "1,50" and "1.5" match for
    // btFloat but not for btString.
    if (a == b)
        return true;
    double x = 0, y = 0;
    if ((kind == btFloat || kind == btInt) && typedCellNumber(a, x) && typedCellNumber(b, y))
        return x == y;
    return false;
}

QString EditorText(const QWidget *editor, TBaseType kind, DateText format)
{
    // The editor is recognised by its class, not by kind. The minimum date is the blank "no date"
    // value and gives empty text.
    if (const auto *edit = qobject_cast<const QDateEdit *>(editor)) {
        const QDate date = edit->date();
        if (!date.isValid() || date == edit->minimumDate())
            return {};
        return format == DateText::System ? QLocale().toString(date, QLocale::ShortFormat)
                                          : DateToIsoText(QDateTime(date, QTime(0, 0)));
    }
    if (const auto *box = qobject_cast<const QCheckBox *>(editor))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(editor))
        return memo->toPlainText();
    if (const auto *spin = qobject_cast<const QDoubleSpinBox *>(editor))
        return QString::number(spin->value(), 'g', 15);
    if (const auto *spin = qobject_cast<const QSpinBox *>(editor))
        return QString::number(spin->value());
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->text();
    Q_UNUSED(kind);
    return {};
}

} // namespace QueryTypedCells
