#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QPushButton;
class QTableWidget;
class QLabel;

namespace qv::data {
class Connection;
}
namespace qv::grid {
class DBGrid;
class GridColumn;
} // namespace qv::grid

// One candidate column of a type's instance list, as the database lists it.
struct TListFieldRow {
    QString FieldName;
    QString DataType;
    QString FieldCaption;
    int Flags = 0;
};

// The list layout designer ("Дизайнер списка"): the columns a base type's instance list shows, their
// captions, widths, order and display formats, kept as the layout text of the type's card metadata.
// The text holds "[FIELDS]" (field name = field-type number, last column first), "[CAPTIONS]" (field name
// = caption, same order), "[FORMAT]" (field name = display format or "graphic", only with entries) and the
// grid's own sections under "\ViewSet".
class TfmListDesign : public QDialog {
    Q_OBJECT

public:
    // The result of "Сбросить вид списка": the caller clears the stored text.
    static constexpr int IgnoreResult = 5;

    explicit TfmListDesign(QWidget *parent = nullptr);
    ~TfmListDesign() override;

    // Builds the columns from st_APP_GetListControlsFields of the type (the main connection unless one
    // is given).
    void LoadFields(int IdBaseType, qv::data::Connection *connection = nullptr);
    // The same from rows at hand.
    void LoadFieldRows(int IdBaseType, const QList<TListFieldRow> &rows);
    // An empty text leaves every column shown; otherwise only the columns the text names are shown.
    void SetLayoutText(const QString &Text);
    // Drops the hidden columns from the grid and gives the text of the shown ones.
    QString GetLayoutText();
    // Field names left out of the last text because they cannot be written as ini names.
    const QStringList &SkippedFields() const { return m_skipped; }

    // Field-type number of a type word (1, a string, for a word that does not convert).
    static int FieldTypeNumber(const QString &word);
    // Whether a field name can stand as a name of an ini line.
    static bool IsIniName(const QString &name);

    qv::grid::DBGrid *Grid() const { return dxDBGrid; }
    QStringList &FormatList() { return m_formats; }
    int TypeNumber(const qv::grid::GridColumn *column) const;
    bool IsPictureColumn(const qv::grid::GridColumn *column) const;
    // Opens the format dialog ("Формат значений...").
    void EditFormats();

    QAction *aFormat = nullptr;
    QList<QAction *> GridActions;
    QPushButton *btReset = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btCancel = nullptr;

private:
    qv::grid::DBGrid *dxDBGrid = nullptr;
    int m_idBaseType = 0;
    QStringList m_formats;
    QStringList m_skipped;
};

// The display formats of the number and date columns of the list designer ("Формат значений").
class TfmListFormat : public QDialog {
    Q_OBJECT

public:
    struct Row {
        QString Caption;
        QString Format;
        QString FieldName;
        QString Kind; // "0" date-time, "1" integer, "2" number
    };

    explicit TfmListFormat(QWidget *parent = nullptr);

    void SetRows(const QList<Row> &rows);
    QList<Row> Rows() const;
    // The sample of a value kind in a format, for the current moment.
    static QString Sample(const QString &kind, const QString &format);

    QTableWidget *Table = nullptr;
    QLabel *lbDate = nullptr;
    QLabel *lbNumber = nullptr;

private:
    void UpdateSample(int row);
    bool m_filling = false;
};
