/*
 * Builds and edits the text that says which columns a base type's instance list shows. LoadFields
 * reads the type's candidate fields from the database and hands them to LoadFieldRows, which fills
 * a grid that has columns but no rows. SetLayoutText must come after that load: it hides every
 * column and lets the stored text show the ones it names. GetLayoutText writes the shown columns
 * back as field types, captions, formats and the grid's own sections. The format list m_formats is
 * shared: SetLayoutText reads it, EditFormats replaces it through TfmListFormat, and GetLayoutText
 * adds picture entries to it before writing.
 */
#include "metadata/basetypes/tfmlistdesign.h"

#include "platform/data/datasets/displayformat.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/picturecolumn.h"
#include "qel_common/data/basetype.h"
#include "qel_common/gridactions/view/tdxdbgridautofilter.h"
#include "qel_common/gridactions/view/tdxdbgridautoheight.h"
#include "qel_common/gridactions/view/tdxdbgridautosearch.h"
#include "qel_common/gridactions/view/tdxdbgridautowidth.h"
#include "qel_common/gridactions/view/tdxdbgridcustomize.h"
#include "qel_common/gridactions/view/tdxdbgridfooter.h"
#include "qel_common/gridactions/view/tdxdbgridgroups.h"
#include "qel_common/gridactions/view/tdxdbgridshowgrid.h"
#include "qel_common/ui/commandicons.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/util/tinitext.h"
#include "shell/datamodule/tdm.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

using qv::data::FieldType;
using qv::data::ParameterDirection;
using qv::grid::GridColumn;

namespace {

// Dynamic property names put on each column by LoadFieldRows and read back by TypeNumber and
// IsPictureColumn.
const char *const ListDesignTypeProperty = "qvFieldTypeNumber";
const char *const ListDesignPictureProperty = "qvPictureColumn";
// Key under which the grid's own layout sections are saved and restored; SetLayoutText and
// GetLayoutText must pass the same one.
const QString ListDesignViewSet = QStringLiteral("ViewSet");

// The current moment as a day number counted from 30.12.1899 with the time as the fraction (the number
// that number formats show for a date).
double listDesignNowNumber()
{
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 days = QDate(1899, 12, 30).daysTo(now.date());
    // Example: noon on 31.12.1899 gives 1 day plus 43200000 / 86400000 = 0.5, so 1.5.
    return static_cast<double>(days) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

TfmListDesign::TfmListDesign(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmListDesign"));
    setWindowTitle(tr("Дизайнер списка"));
    resize(720, 360);
    auto *layout = new QVBoxLayout(this);
    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("ToolBar"));
    // Pictures only, the words as hints: the words of all the commands do not fit the bar.
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(toolbar);
    dxDBGrid = new qv::grid::DBGrid(this);
    dxDBGrid->setObjectName(QStringLiteral("Grid"));
    dxDBGrid->setOption(qv::grid::TreeListOption::ColumnMoving, true);
    // The grid shows columns only: it is bound to a data set that is never opened, so that the grid
    // commands that need data (filter, group panel) are offered.
    auto *empty = new qv::data::Query(this);
    empty->setObjectName(QStringLiteral("qEmpty"));
    // The query stays closed, so the grid never gets rows; only its columns matter.
    dxDBGrid->setDataSource(new qv::data::DataSource(this, empty));
    layout->addWidget(dxDBGrid, 1);

    // Commands without a picture of their own get one here.
    auto add = [&](TdxDBControlAction *action, const char *name, const QString &caption, const char *icon = nullptr) {
        action->setObjectName(QString::fromLatin1(name));
        action->setText(caption);
        // Only the last three commands pass a picture name, and it is used only when the action
        // has no icon of its own.
        if (action->icon().isNull() && icon)
            action->setIcon(CommandIcon(QString::fromLatin1(icon), caption));
        // Each action works on this grid; GridActions keeps the list so callers can reach the
        // actions after construction.
        action->SetControl(dxDBGrid);
        GridActions.append(action);
        toolbar->addAction(action);
    };
    add(new TdxDBGridCustomize(this), "aCustomize", tr("Настроить вид списка..."));
    add(new TdxDBGridAutoWidth(this), "aAutoWidth", tr("Подобрать ширину"));
    add(new TdxDBGridAutoSearch(this), "aAutoSearch", tr("Режим поиска"));
    add(new TdxDBGridAutoFilter(this), "aAutoFilter", tr("Режим фильтра"));
    add(new TdxDBGridGroups(this), "aGroups", tr("Панель группировки"));
    add(new TdxDBGridFooter(this), "aFooter", tr("Итоги..."), "format-list-ordered");
    add(new TdxDBGridAutoHeight(this), "aAutoHeight", tr("Подбирать высоту строк"), "format-text-line-break");
    add(new TdxDBGridShowGrid(this), "aShowGrid", tr("Показывать сетку"), "insert-table");
    toolbar->addSeparator();
    aFormat = new QAction(CommandIcon(QStringLiteral("document-edit"), tr("Формат значений...")),
                          tr("Формат значений..."), this);
    aFormat->setObjectName(QStringLiteral("aFormat"));
    connect(aFormat, &QAction::triggered, this, [this] { GuardedCall([&] { EditFormats(); }); });
    toolbar->addAction(aFormat);

    auto *buttons = new QHBoxLayout;
    btReset = new QPushButton(tr("Сбросить вид списка"), this);
    btReset->setObjectName(QStringLiteral("btReset"));
    btOk = new QPushButton(tr("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(tr("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(btReset);
    buttons->addStretch(1);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    // Reset ends the dialog with IgnoreResult rather than accept or reject, so the caller can tell
    // it apart from Accepted (1) and Rejected (0).
    connect(btReset, &QPushButton::clicked, this, [this] { done(IgnoreResult); });
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfmListDesign::~TfmListDesign() = default;

int TfmListDesign::FieldTypeNumber(const QString &word)
{
    try {
        // Any std::exception from converting the word is caught and turned into the String number,
        // so an unknown DataType still gives a text column.
        return static_cast<int>(BaseTypeToFieldType(StrToBaseType(word)));
    } catch (const std::exception &) {
        return static_cast<int>(FieldType::String);
    }
}

bool TfmListDesign::IsIniName(const QString &name)
{
    // A name fits only when it is not empty, has no leading or trailing blanks, does not begin
    // like a section '[' or a comment ';', and holds no '=' or line break. For example, " Name"
    // and "Sum=1" fail, while "Owner.Name" passes.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed != name)
        return false;
    if (name.startsWith(u'[') || name.startsWith(u';'))
        return false;
    for (const QChar c : name) {
        if (c == u'=' || c == u'\n' || c == u'\r')
            return false;
    }
    return true;
}

int TfmListDesign::TypeNumber(const GridColumn *column) const
{
    return column->property(ListDesignTypeProperty).toInt();
}

bool TfmListDesign::IsPictureColumn(const GridColumn *column) const
{
    return column->property(ListDesignPictureProperty).toBool();
}

void TfmListDesign::LoadFields(int IdBaseType, qv::data::Connection *connection)
{
    // Without a given connection the data module's connection is used; when there is no data
    // module either, the null pointer is passed on as it is.
    if (!connection && dm)
        connection = &dm->Connection();
    qv::data::StoredProc proc;
    proc.setConnection(connection);
    proc.setProcedureName(QStringLiteral("st_APP_GetListControlsFields;1"));
    proc.parameters().add(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParameterDirection::ReturnValue);
    proc.parameters().add(QStringLiteral("@idBaseType"), FieldType::Integer, ParameterDirection::Input);
    proc.setReadOnly(true);
    // A type id of zero or less is sent as NULL instead of the number.
    proc.parameters().paramByName(u"@idBaseType")->setValue(IdBaseType > 0 ? QVariant(IdBaseType) : QVariant());
    proc.open();
    QList<TListFieldRow> rows;
    // The fields are looked up once, and the loop reads them again for each record.
    const qv::data::Field *name = proc.fieldByName(u"FieldName");
    const qv::data::Field *type = proc.fieldByName(u"DataType");
    const qv::data::Field *caption = proc.fieldByName(u"FieldCaption");
    const qv::data::Field *flags = proc.fieldByName(u"Flags");
    for (proc.first(); !proc.eof(); proc.next())
        rows.append({name->asString(), type->asString(), caption->asString(), flags->asInteger()});
    proc.close();
    // The database rows go through the same path as rows supplied by callers.
    LoadFieldRows(IdBaseType, rows);
}

void TfmListDesign::LoadFieldRows(int IdBaseType, const QList<TListFieldRow> &rows)
{
    // The type id also forms the object-name prefix of every column, so a layout names its columns
    // after the type it was saved for.
    m_idBaseType = IdBaseType;
    dxDBGrid->beginUpdate();
    // Clearing first makes a second load replace the columns instead of adding to them.
    dxDBGrid->clearColumns();
    // Object names are "Grid" + type id + field name, with '.' and, for database rows, blanks
    // turned into '_'. For example, type 12 and field "Owner.Name 2" give "Grid12Owner_Name_2".
    // The grid's saved section names end in these names, and GetLayoutText matches them.
    const QString prefix = QStringLiteral("Grid") + QString::number(IdBaseType);
    auto addColumn = [&](GridColumn *column, const QString &field, const QString &caption, int number, bool picture,
                         bool blanks) {
        QString suffix = field;
        suffix.replace(u'.', u'_');
        if (blanks)
            suffix.replace(u' ', u'_');
        dxDBGrid->addColumn(column, field, prefix + suffix);
        column->setCaption(caption);
        column->setProperty(ListDesignTypeProperty, number);
        column->setProperty(ListDesignPictureProperty, picture);
    };
    // IdInstance comes first, as an integer column and without blank replacement, ahead of the
    // database rows.
    addColumn(new GridColumn(dxDBGrid), QStringLiteral("IdInstance"), tr("Код"), static_cast<int>(FieldType::Integer),
              false, false);
    for (const TListFieldRow &row : rows) {
        // Any non-zero Flags value makes a picture column.
        const bool picture = row.Flags != 0;
        GridColumn *column = picture ? new qv::grid::PictureColumn(dxDBGrid) : new GridColumn(dxDBGrid);
        addColumn(column, row.FieldName, row.FieldCaption, FieldTypeNumber(row.DataType), picture, true);
    }
    dxDBGrid->endUpdate();
    // Widths fitted to the headers (the grid shows no rows).
    const QFontMetrics metrics(dxDBGrid->font());
    for (GridColumn *c : dxDBGrid->columns())
        c->setWidth(metrics.horizontalAdvance(c->caption()) + 24);
}

void TfmListDesign::SetLayoutText(const QString &Text)
{
    // An empty text returns before anything is hidden, so every column stays shown and the format
    // list keeps what it held.
    if (Text.isEmpty())
        return;
    const TIniText ini(Text);
    dxDBGrid->beginUpdate();
    // Every column is hidden first, so a column the text does not name stays hidden after the
    // restore.
    for (GridColumn *c : dxDBGrid->columns())
        c->setVisible(false);
    QList<qv::grid::TreeListControl::LayoutSection> sections;
    for (const TIniText::Section &s : ini.sections())
        sections.append({s.name, s.values});
    // All sections of the text go to the grid, with the same ViewSet key that GetLayoutText saves
    // under.
    dxDBGrid->restoreLayoutSections(sections, ListDesignViewSet);
    dxDBGrid->endUpdate();
    // The format list is rebuilt from [FORMAT] as "name=value" entries, and formats set before are
    // dropped.
    m_formats.clear();
    for (const auto &[name, value] : ini.sectionValues(QStringLiteral("FORMAT")))
        m_formats.append(name + u'=' + value);
}

QString TfmListDesign::GetLayoutText()
{
    TIniText ini;
    // The list is cleared on each call, so SkippedFields reports only this text.
    m_skipped.clear();
    const QList<GridColumn *> ordered = dxDBGrid->orderedColumns();
    QList<GridColumn *> shown;
    // The walk goes from the last column in display order to the first, so [FIELDS] and [CAPTIONS]
    // list the last column first. Hidden columns are removed from the grid here, so after this
    // call only the shown columns remain.
    for (qsizetype i = ordered.size() - 1; i >= 0; --i) {
        GridColumn *c = ordered[i];
        if (!c->visible()) {
            dxDBGrid->removeColumn(c);
            continue;
        }
        // A visible column whose field name cannot be an ini name stays in the grid, but it is
        // recorded and left out of every section.
        if (!IsIniName(c->fieldName())) {
            m_skipped.append(c->fieldName());
            continue;
        }
        shown.append(c);
    }
    for (GridColumn *c : shown)
        ini.writeString(QStringLiteral("FIELDS"), c->fieldName(), QString::number(TypeNumber(c)));
    for (GridColumn *c : shown) {
        QString caption = c->caption();
        // Line breaks become blanks so the caption stays on one ini line; "\r\n" is replaced first
        // so that it gives one blank, not two.
        caption.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        caption.replace(u'\r', u' ');
        caption.replace(u'\n', u' ');
        ini.writeString(QStringLiteral("CAPTIONS"), c->fieldName(), caption.trimmed());
    }
    // Each shown picture column with no format entry, compared by name case-insensitively, gets
    // "graphic". An entry it already has is kept whatever its value. The entries go into m_formats
    // itself, so they stay there for later calls.
    for (GridColumn *c : shown) {
        if (!IsPictureColumn(c))
            continue;
        bool listed = false;
        for (const QString &entry : m_formats) {
            if (entry.section(u'=', 0, 0).compare(c->fieldName(), Qt::CaseInsensitive) == 0)
                listed = true;
        }
        if (!listed)
            m_formats.append(c->fieldName() + QStringLiteral("=graphic"));
    }
    for (const QString &entry : m_formats) {
        const qsizetype eq = entry.indexOf(u'=');
        // Entries with no '=' (eq -1) or with an empty name (eq 0) are not written.
        if (eq > 0)
            ini.writeString(QStringLiteral("FORMAT"), entry.left(eq), entry.mid(eq + 1));
    }
    TIniText grid;
    // The field sections are taken as text before the grid sections are collected into a separate
    // TIniText, which is appended after them.
    QString text = ini.text();
    for (const auto &s : dxDBGrid->saveLayoutSections(ListDesignViewSet)) {
        // Columns whose names cannot be written stay out of the grid's sections too.
        bool skip = false;
        for (const QString &field : m_skipped) {
            // A grid section is dropped when its name ends in "\Columns\" plus the object name of
            // a skipped column. The column is still in the grid, so it is found again by its field
            // name.
            if (GridColumn *c = dxDBGrid->columnByFieldName(field);
                c && s.name.endsWith(QStringLiteral("\\Columns\\") + c->objectName(), Qt::CaseInsensitive))
                skip = true;
        }
        if (skip)
            continue;
        for (const auto &[name, value] : s.values)
            grid.writeString(s.name, name, value);
    }
    return text + grid.text();
}

void TfmListDesign::EditFormats()
{
    TfmListFormat dialog(this);
    QList<TfmListFormat::Row> rows;
    // Only date-time, integer, float and BCD columns that are not pictures get a row. Kind "0",
    // "1" or "2" tells Sample how to show the value.
    for (GridColumn *c : dxDBGrid->columns()) {
        if (IsPictureColumn(c))
            continue;
        const int number = TypeNumber(c);
        QString kind;
        if (number == static_cast<int>(FieldType::DateTime))
            kind = QStringLiteral("0");
        else if (number == static_cast<int>(FieldType::Integer))
            kind = QStringLiteral("1");
        else if (number == static_cast<int>(FieldType::Float) || number == static_cast<int>(FieldType::BCD))
            kind = QStringLiteral("2");
        else
            continue;
        QString format;
        // The current format is the text after the first '=' of the first entry whose name matches
        // the field, compared case-insensitively; with no match the format stays empty.
        for (const QString &entry : m_formats) {
            if (entry.section(u'=', 0, 0).compare(c->fieldName(), Qt::CaseInsensitive) == 0) {
                format = entry.mid(entry.indexOf(u'=') + 1);
                break;
            }
        }
        rows.append({c->caption(), format, c->fieldName(), kind});
    }
    dialog.SetRows(rows);
    // Cancel leaves m_formats as it was.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // On OK the list is replaced. Rows left with an empty format lose their entry. Entries for
    // columns the dialog did not show, such as "graphic", are dropped too, until GetLayoutText
    // adds "graphic" back for picture columns.
    m_formats.clear();
    for (const TfmListFormat::Row &row : dialog.Rows()) {
        if (!row.Format.isEmpty())
            m_formats.append(row.FieldName + u'=' + row.Format);
    }
}

// ---- TfmListFormat ----------------------------------------------------------------------------------

TfmListFormat::TfmListFormat(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmListFormat"));
    setWindowTitle(tr("Формат значений"));
    resize(560, 300);
    auto *layout = new QVBoxLayout(this);
    // There are five columns: caption, format (the only editable one), field name and kind
    // (hidden, carried through for Rows), and the sample.
    Table = new QTableWidget(0, 5, this);
    Table->setObjectName(QStringLiteral("Grid"));
    Table->setHorizontalHeaderLabels({tr("Атрибут"), tr("Формат"), QStringLiteral("FieldName"), QStringLiteral("Kind"),
                                      tr("Образец")});
    Table->setColumnHidden(2, true);
    Table->setColumnHidden(3, true);
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->verticalHeader()->hide();
    Table->setColumnWidth(0, 180);
    Table->setColumnWidth(1, 150);
    layout->addWidget(Table, 1);
    // The two labels show a date and a number in example formats, fixed at the moment the dialog
    // is built.
    const QDateTime now = QDateTime::currentDateTime();
    lbDate = new QLabel(tr("Дата [dd mmm. yyyy hh:nn]") + QStringLiteral("   ") +
                            qv::data::DisplayFormat::formatDateTime(QStringLiteral("dd mmm. yyyy hh:nn"), now),
                        this);
    // The number shown is the current moment as a day number.
    lbNumber = new QLabel(tr("Число [,##0.00]") + QStringLiteral("   ") +
                              qv::data::DisplayFormat::formatFloat(QStringLiteral(",##0.00"), listDesignNowNumber()),
                          this);
    layout->addWidget(lbDate);
    layout->addWidget(lbNumber);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("btOk"));
    auto *cancel = new QPushButton(tr("Отмена"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Editing a format refreshes that row's sample. m_filling blocks this while SetRows or
    // UpdateSample writes cells, because those writes also raise cellChanged.
    connect(Table, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_filling && column == 1)
            UpdateSample(row);
    });
}

QString TfmListFormat::Sample(const QString &kind, const QString &format)
{
    // Kind "0" formats the current date and time.
    if (kind == u'0')
        return qv::data::DisplayFormat::formatDateTime(format, QDateTime::currentDateTime());
    // Kind "1" with no format gives the whole day number; for example, 45000.75 gives "45000".
    if (kind == u'1' && format.isEmpty())
        return QString::number(static_cast<qint64>(std::floor(listDesignNowNumber())));
    // Every other case, kind "2" or kind "1" with a format, formats the day number as a float.
    return qv::data::DisplayFormat::formatFloat(format, listDesignNowNumber());
}

void TfmListFormat::SetRows(const QList<Row> &rows)
{
    // The flag is set for the whole rebuild, so filling cells does not trigger sample updates.
    m_filling = true;
    Table->setRowCount(0);
    const QBrush face = palette().brush(QPalette::Button);
    for (const Row &r : rows) {
        const int row = Table->rowCount();
        Table->insertRow(row);
        const QString texts[5] = {r.Caption, r.Format, r.FieldName, r.Kind, QString()};
        for (int col = 0; col < 5; ++col) {
            auto *item = new QTableWidgetItem(texts[col]);
            // Cells other than the format are made read-only and painted in the button colour.
            if (col != 1) {
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                item->setBackground(face);
            }
            Table->setItem(row, col, item);
        }
        // Each row's sample is filled as the row is added; m_filling stays set throughout.
        UpdateSample(row);
    }
    m_filling = false;
}

QList<TfmListFormat::Row> TfmListFormat::Rows() const
{
    QList<Row> out;
    for (int row = 0; row < Table->rowCount(); ++row)
        out.append({Table->item(row, 0)->text(), Table->item(row, 1)->text().trimmed(), Table->item(row, 2)->text(),
                    Table->item(row, 3)->text()});
    return out;
}

void TfmListFormat::UpdateSample(int row)
{
    // The flag is saved and restored rather than cleared, so a call from SetRows keeps it set for
    // the rest of the fill.
    const bool filling = m_filling;
    m_filling = true;
    Table->item(row, 4)->setText(Sample(Table->item(row, 3)->text(), Table->item(row, 1)->text().trimmed()));
    m_filling = filling;
}
