/*
 * Builds a tabbed properties dialog for a picture, line or table in the rich-text editor and moves
 * values between its widgets and a single RvItemPropState. Loading runs a free Load function on a
 * copy of m_state, then setState and toWidgets fill the controls while m_loading keeps the change
 * handlers quiet. Applying first pulls the controls back with fromWidgets, then passes the state
 * to the matching free Apply function. The reset confirmation and the spacing and border
 * sub-dialogs go through replaceable function members, each checked for emptiness before use.
 * rvUseItemPropertiesDialog installs the dialog as the propertiesDialog handler of an RvfCommands
 * object.
 */
#include "richtext/itemproprvfrm.h"

#include "richtext/rvfcommands.h"

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextTable>

namespace {

// Returns the same widget, so creating, naming and assigning a member fit in one expression.
template <class W> W *itemPropNamed(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A label whose mnemonic moves the focus to its field.
QLabel *itemPropLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// Item 0 is percent and item 1 is pixels; the combo starts with no selection (-1), so an unset
// unit can be told apart from a chosen one.
QComboBox *itemPropUnitCombo(const char *name)
{
    auto *combo = itemPropNamed(new QComboBox, name);
    combo->addItems({TfrmRVItemProp::tr("процентов"), TfrmRVItemProp::tr("пикселей")});
    combo->setCurrentIndex(-1);
    return combo;
}

// Same empty start as the unit combo, filled from the caller's list.
QComboBox *itemPropListCombo(const char *name, const QStringList &items)
{
    auto *combo = itemPropNamed(new QComboBox, name);
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    return combo;
}

// Any value other than Checked or Greyed shows as unchecked.
void itemPropSetChecked(QCheckBox *box, RvCheck check)
{
    box->setCheckState(check == RvCheck::Checked  ? Qt::Checked
                       : check == RvCheck::Greyed ? Qt::PartiallyChecked
                                                  : Qt::Unchecked);
}

// Inverse of itemPropSetChecked, so a round trip keeps all three states.
RvCheck itemPropCheck(const QCheckBox *box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return RvCheck::Checked;
    case Qt::PartiallyChecked:
        return RvCheck::Greyed;
    default:
        return RvCheck::Unchecked;
    }
}

// Table border styles as the border dialog lists them.
QStringList itemPropBorderStyles()
{
    // execBorderDialog casts the list index straight to RvTableBorderStyle, so this order must
    // match the enum's values.
    return {TfrmRVItemProp::tr("Выпуклая"), TfrmRVItemProp::tr("Вдавленная"), TfrmRVItemProp::tr("Одним цветом"),
            TfrmRVItemProp::tr("Выпуклая, цветная"), TfrmRVItemProp::tr("Вдавленная, цветная")};
}

} // namespace

// Installs default hooks for the confirmation question and both sub-dialogs; a caller may replace
// or clear them before the dialog is shown.
TfrmRVItemProp::TfrmRVItemProp(QWidget *parent) : TfrmQELRVBase(parent)
{
    setWindowTitle(QStringLiteral("Properties"));
    resize(430, 480);
    // Must run before the filter loop below, because findChildren sees only widgets that already
    // exist.
    build();
    ask = [this](const QString &question) {
        return QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    spacingDialog = [this](RvItemPropState &state) { return execSpacingDialog(this, state); };
    borderDialog = [this](int &width, RvTableBorderStyle &style, QColor &color, QColor &light) {
        return execBorderDialog(this, width, style, color, light);
    };
    // The form sees key presses before its controls.
    installEventFilter(this);
    // Every child present now sends key presses through eventFilter, so Ctrl+T/L/R/B and Delete
    // work wherever focus is; widgets created later are not covered.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

// Tabs are added in the order picture, attributes, line, table, rows, cells; showPages and sideKey
// use tab indices as RvItemPropState page indices, so this order must match them.
void TfrmRVItemProp::build()
{
    auto *layout = new QVBoxLayout(this);
    pc = itemPropNamed(new QTabWidget, "pc");
    layout->addWidget(pc);

    // ---- picture ----
    auto *picture = new QWidget;
    auto *pl = new QVBoxLayout(picture);
    img = itemPropNamed(new QLabel, "img");
    img->setAlignment(Qt::AlignCenter);
    img->setMinimumHeight(200);
    img->setFrameShape(QFrame::StyledPanel);
    pl->addWidget(img, 1);
    gbTransp = itemPropNamed(new QGroupBox(tr("Прозрачность")), "gbTransp");
    auto *tl = new QFormLayout(gbTransp);
    cbTransp = itemPropNamed(new QCheckBox(tr("&Прозрачный")), "cbTransp");
    cmbColor = itemPropNamed(new RvColorCombo, "cmbColor");
    tl->addRow(cbTransp);
    tl->addRow(tr("Прозрачный &цвет:"), cmbColor);
    pl->addWidget(gbTransp);
    pc->addTab(picture, tr(" Изображение "));

    // ---- attributes ----
    auto *attributes = new QWidget;
    auto *al = new QFormLayout(attributes);
    cmbAlignTo = itemPropListCombo("cmbAlignTo", rvPictureAlignList());
    al->addRow(tr("Вы&равнивание (align):"), cmbAlignTo);
    al->addRow(new QLabel(tr("Отступы:")));
    seTM = itemPropNamed(new RvEmptySpinBox(1, 500), "seTM");
    seLM = itemPropNamed(new RvEmptySpinBox(1, 500), "seLM");
    seRM = itemPropNamed(new RvEmptySpinBox(1, 500), "seRM");
    seBM = itemPropNamed(new RvEmptySpinBox(0, 50), "seBM");
    al->addRow(tr("сверху"), seTM);
    al->addRow(tr("слева"), seLM);
    al->addRow(tr("справа"), seRM);
    al->addRow(tr("снизу"), seBM);
    edAlt = itemPropNamed(new QLineEdit, "edAlt");
    edImageClass = itemPropNamed(new QLineEdit, "edImageClass");
    al->addRow(tr(" Подпись (ALT) "), edAlt);
    al->addRow(tr(" class"), edImageClass);
    gbSize = itemPropNamed(new QGroupBox(tr(" Размер ")), "gbSize");
    auto *sl = new QFormLayout(gbSize);
    lblDefSize = itemPropNamed(new QLabel, "lblDefSize");
    seWidth = itemPropNamed(new RvEmptySpinBox(1, 1000), "seWidth");
    seHeight = itemPropNamed(new RvEmptySpinBox(1, 1000), "seHeight");
    sl->addRow(lblDefSize);
    sl->addRow(tr("&Ширина (width):"), seWidth);
    sl->addRow(tr("&Высота (height):"), seHeight);
    al->addRow(gbSize);
    pc->addTab(attributes, tr(" Атрибуты "));

    // ---- line ----
    auto *line = new QWidget;
    auto *ll = new QFormLayout(line);
    cmbBreakColor = itemPropNamed(new RvColorCombo, "cmbBreakColor");
    cmbWidth = itemPropNamed(new RvLineWidthCombo, "cmbWidth");
    ll->addRow(tr("&Цвет:"), cmbBreakColor);
    ll->addRow(tr("&Толщина:"), cmbWidth);
    pc->addTab(line, tr(" Линия "));

    // ---- table ----
    auto *table = new QWidget;
    auto *tg = new QGridLayout(table);
    // Row counter for the grid; the r++ on a row's last widget moves on to the next row.
    int r = 0;
    seTableWidth = itemPropNamed(new RvEmptySpinBox(1, 100000), "seTableWidth");
    cmbTWType = itemPropUnitCombo("cmbTWType");
    tg->addWidget(itemPropLabel(tr("&Ширина:"), seTableWidth), r, 0);
    tg->addWidget(seTableWidth, r, 1);
    tg->addWidget(cmbTWType, r++, 2);
    cmbTableAlign = itemPropListCombo("cmbTableAlign", rvTableAlignList());
    tg->addWidget(itemPropLabel(tr("Вы&равнивание:"), cmbTableAlign), r, 0);
    tg->addWidget(cmbTableAlign, r++, 1);
    seTableHeight = itemPropNamed(new RvEmptySpinBox(1, 1000), "seTableHeight");
    cmbTHType = itemPropUnitCombo("cmbTHType");
    tg->addWidget(itemPropLabel(tr("&Высота:"), seTableHeight), r, 0);
    tg->addWidget(seTableHeight, r, 1);
    tg->addWidget(cmbTHType, r++, 2);
    cmbTableColor = itemPropNamed(new RvColorCombo, "cmbTableColor");
    tg->addWidget(itemPropLabel(tr("Цвет &заливки:"), cmbTableColor), r, 0);
    tg->addWidget(cmbTableColor, r++, 1);
    seCellPadding = itemPropNamed(new RvEmptySpinBox(0, 30), "seCellPadding");
    tg->addWidget(itemPropLabel(tr("&Поля ячеек:"), seCellPadding), r, 0);
    tg->addWidget(seCellPadding, r++, 1);
    seCellSpacing = itemPropNamed(new RvEmptySpinBox(-1, 30), "seCellSpacing");
    btnSpacing = itemPropNamed(new QPushButton(tr("&Больше...")), "btnSpacing");
    tg->addWidget(itemPropLabel(tr("&Интервал между\nячейками:"), seCellSpacing), r, 0);
    tg->addWidget(seCellSpacing, r, 1);
    tg->addWidget(btnSpacing, r++, 2);
    btnTableBorder = itemPropNamed(new QPushButton(tr("&Рамка таблицы...")), "btnTableBorder");
    btnCellBorder = itemPropNamed(new QPushButton(tr("Рамка &ячеек...")), "btnCellBorder");
    // The table border button spans columns 0 and 1, and the cell border button shares that row in
    // column 2.
    tg->addWidget(btnTableBorder, r, 0, 1, 2);
    tg->addWidget(btnCellBorder, r++, 2);
    gbTablePrint = itemPropNamed(new QGroupBox(tr(" Печать ")), "gbTablePrint");
    auto *printLayout = new QFormLayout(gbTablePrint);
    seHRC = itemPropNamed(new RvEmptySpinBox(0, 1000), "seHRC");
    cbNoSplit = itemPropNamed(new QCheckBox(tr("Помещать таблицу на одну &страницу")), "cbNoSplit");
    printLayout->addRow(tr("&Кол-во строк заголовка:"), seHRC);
    printLayout->addRow(cbNoSplit);
    tg->addWidget(gbTablePrint, r++, 0, 1, 3);
    edTableClass = itemPropNamed(new QLineEdit, "edTableClass");
    lblTableClass = new QLabel(QStringLiteral("class"));
    tg->addWidget(lblTableClass, r, 0);
    tg->addWidget(edTableClass, r++, 1, 1, 2);
    cbDiv = itemPropNamed(new QCheckBox(tr("Конвертировать ячейки в блоки")), "cbDiv");
    lblDivNote = new QLabel(QStringLiteral("(<td></td> -> <div></div>)"));
    lblDivNote->setTextFormat(Qt::PlainText);
    tg->addWidget(cbDiv, r++, 0, 1, 3);
    tg->addWidget(lblDivNote, r++, 0, 1, 3);
    // The empty stretch row below the last control keeps the controls packed at the top.
    tg->setRowStretch(r, 1);
    pc->addTab(table, tr(" Таблица "));

    // ---- rows ----
    auto *rows = new QWidget;
    auto *rl = new QVBoxLayout(rows);
    gbRowVAlign = itemPropNamed(new QGroupBox(tr(" Вертикальное выравнивание ")), "rgRowVAlign");
    auto *rgl = new QVBoxLayout(gbRowVAlign);
    // Button ids 0 to 2 are the values that setChoice and choice exchange with rowVAlign.
    rgRowVAlign = new RvRadioGroup(this);
    const QStringList rowAligns = {tr("с&верху"), tr("по &центру"), tr("с&низу")};
    for (int i = 0; i < rowAligns.size(); ++i) {
        auto *b = new QRadioButton(rowAligns[i]);
        rgRowVAlign->addButton(b, i);
        rgl->addWidget(b);
    }
    rl->addWidget(gbRowVAlign);
    auto *rowClass = new QHBoxLayout;
    lblRowClass = new QLabel(QStringLiteral("class"));
    edRowClass = itemPropNamed(new QLineEdit, "edRowClass");
    rowClass->addWidget(lblRowClass);
    rowClass->addWidget(edRowClass);
    rl->addLayout(rowClass);
    rl->addStretch();
    pc->addTab(rows, tr(" Строки "));

    // ---- cells ----
    auto *cells = new QWidget;
    auto *cg = new QGridLayout(cells);
    r = 0;
    cbCellWidth = itemPropNamed(new QCheckBox(tr("Предпочт. &ширина:")), "cbCellWidth");
    seCellBestWidth = itemPropNamed(new RvEmptySpinBox(1, 2000), "seCellBestWidth");
    cmbCellBWType = itemPropUnitCombo("cmbCellBWType");
    cg->addWidget(cbCellWidth, r, 0);
    cg->addWidget(seCellBestWidth, r, 1);
    cg->addWidget(cmbCellBWType, r++, 2);
    cbCellHeight = itemPropNamed(new QCheckBox(tr("&Высота не меньше:")), "cbCellHeight");
    seCellBestHeight = itemPropNamed(new RvEmptySpinBox(1, 2000), "seCellBestHeight");
    cmbCellBHType = itemPropUnitCombo("cmbCellBHType");
    cg->addWidget(cbCellHeight, r, 0);
    cg->addWidget(seCellBestHeight, r, 1);
    cg->addWidget(cmbCellBHType, r++, 2);
    cbCellWidth->setTristate(true);
    cbCellHeight->setTristate(true);
    cmbCellColor = itemPropNamed(new RvColorCombo, "cmbCellColor");
    cg->addWidget(itemPropLabel(tr("&Цвет заливки:"), cmbCellColor), r, 0);
    cg->addWidget(cmbCellColor, r++, 1, 1, 2);
    auto *gbCellVAlign = itemPropNamed(new QGroupBox(tr(" Вертикальное выравнивание ")), "rgCellVAlign");
    auto *cvl = new QGridLayout(gbCellVAlign);
    rgCellVAlign = new RvRadioGroup(this);
    const QStringList cellAligns = {tr("с&верху"), tr("по &центру"), tr("с&низу"), tr("По &умолчанию")};
    // Ids 0 to 3 fill a 2 by 2 grid through i / 2 and i % 2; for example, id 3 goes to row 1,
    // column 1.
    for (int i = 0; i < cellAligns.size(); ++i) {
        auto *b = new QRadioButton(cellAligns[i]);
        rgCellVAlign->addButton(b, i);
        cvl->addWidget(b, i / 2, i % 2);
    }
    cg->addWidget(gbCellVAlign, r++, 0, 1, 3);
    gbCellBorder = itemPropNamed(new QGroupBox(tr(" Рамка ")), "gbCellBorder");
    auto *bl = new QGridLayout(gbCellBorder);
    // The Ctrl shortcuts named in these tooltips are handled by sideKey through eventFilter.
    auto side = [&](const char *name, const QString &text, const QString &hint) {
        auto *b = itemPropNamed(new RvSideToolButton, name);
        b->setText(text);
        b->setToolTip(hint);
        return b;
    };
    btnTop = side("btnTop", tr("Сверху"), tr("Сверху (Ctrl+T)"));
    btnLeft = side("btnLeft", tr("Слева"), tr("Слева (Ctrl+L)"));
    btnRight = side("btnRight", tr("Справа"), tr("Справа (Ctrl+R)"));
    btnBottom = side("btnBottom", tr("Снизу"), tr("Снизу (Ctrl+B)"));
    bl->addWidget(btnTop, 0, 1);
    bl->addWidget(btnLeft, 1, 0);
    bl->addWidget(btnRight, 1, 2);
    bl->addWidget(btnBottom, 2, 1);
    lblCellBorderColor = new QLabel(tr("Цвет &тени:"));
    cmbCellBorderColor = itemPropNamed(new RvColorCombo, "cmbCellBorderColor");
    lblCellBorderColor->setBuddy(cmbCellBorderColor);
    lblCellBorderLightColor = new QLabel(tr("Цвет &подсветки:"));
    cmbCellBorderLightColor = itemPropNamed(new RvColorCombo, "cmbCellBorderLightColor");
    lblCellBorderLightColor->setBuddy(cmbCellBorderLightColor);
    bl->addWidget(lblCellBorderColor, 3, 0);
    bl->addWidget(cmbCellBorderColor, 3, 1, 1, 2);
    bl->addWidget(lblCellBorderLightColor, 4, 0);
    bl->addWidget(cmbCellBorderLightColor, 4, 1, 1, 2);
    cg->addWidget(gbCellBorder, r++, 0, 1, 3);
    lblCellClass = new QLabel(QStringLiteral("class"));
    edCellClass = itemPropNamed(new QLineEdit, "edCellClass");
    cg->addWidget(lblCellClass, r, 0);
    cg->addWidget(edCellClass, r++, 1, 1, 2);
    cg->setRowStretch(r, 1);
    pc->addTab(cells, tr(" Ячейки "));

    // ---- buttons ----
    auto *buttons = new QDialogButtonBox;
    auto *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(tr("Отмена"), QDialogButtonBox::RejectRole);
    bClear = itemPropNamed(new QPushButton(tr("Сброс")), "bClear");
    buttons->addButton(bClear, QDialogButtonBox::ResetRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The reset button is shown or hidden by showPages from resetVisible.
    connect(bClear, &QPushButton::clicked, this, &TfrmRVItemProp::ResetTableFormatting);

    // ---- small events ----
    connect(cmbColor, &RvColorCombo::colorChanged, this, [this] {
        if (!m_loading && isVisible())
            cbTransp->setChecked(true);
    });
    // Runs for both table width and height edits, and it checks and sets only the width unit
    // combo. Example: typing 300 into the width with no unit chosen selects pixels; a unit already
    // chosen is kept.
    auto sizeChanged = [this] {
        if (!m_loading && !seTableWidth->isEmpty() && cmbTWType->currentIndex() < 0)
            cmbTWType->setCurrentIndex(rvuPixels);
    };
    connect(seTableWidth, &QSpinBox::valueChanged, this, sizeChanged);
    connect(seTableHeight, &QSpinBox::valueChanged, this, sizeChanged);
    // Unlike the table size, any cell size edit forces pixels, even over a percent unit chosen
    // earlier.
    connect(seCellBestWidth, &QSpinBox::valueChanged, this, [this] {
        if (!m_loading)
            cmbCellBWType->setCurrentIndex(rvuPixels);
    });
    connect(seCellBestHeight, &QSpinBox::valueChanged, this, [this] {
        if (!m_loading)
            cmbCellBHType->setCurrentIndex(rvuPixels);
    });
    // Copies only the spacing field into m_state and lets rvCellSpacingChanged update the state;
    // no control is refilled here.
    auto spacingChanged = [this] {
        if (m_loading)
            return;
        m_state.cellSpacing = seCellSpacing->optionalValue();
        rvCellSpacingChanged(m_state);
    };
    connect(seCellSpacing, &QSpinBox::valueChanged, this, spacingChanged);
    connect(seHRC, &QSpinBox::valueChanged, this, spacingChanged);
    // All three combos refresh the width combo's line preview, always from the line color; an
    // empty choice gives an invalid QColor.
    for (RvColorCombo *combo : {cmbBreakColor, cmbTableColor, cmbCellColor})
        connect(combo, &RvColorCombo::colorChanged, this,
                [this] { cmbWidth->setLineColor(cmbBreakColor->color().value_or(QColor())); });
    connect(btnSpacing, &QPushButton::clicked, this, [this] {
        // Pulled first, so the sub-dialog and rvCommonSpacing work from the user's current edits
        // rather than the loaded values.
        fromWidgets();
        if (spacingDialog && spacingDialog(m_state)) {
            // After an accept the single spacing field is recomputed from the four spacings and
            // shown again; on cancel nothing changes.
            m_state.cellSpacing = rvCommonSpacing(m_state);
            toWidgets();
        }
    });
    // The results go only into m_state: no control on the form shows the table border, and
    // fromWidgets never writes those fields, so they survive until apply.
    connect(btnTableBorder, &QPushButton::clicked, this, [this] {
        fromWidgets();
        if (borderDialog)
            borderDialog(m_state.tableBorderWidth, m_state.tableBorderStyle, m_state.tableBorderColor,
                         m_state.tableBorderLightColor);
    });
    connect(btnCellBorder, &QPushButton::clicked, this, [this] {
        fromWidgets();
        // On accept, UpdateCellBorderControls rebuilds the state that depends on the cell border
        // and refreshes the controls.
        if (borderDialog && borderDialog(m_state.cellBorderWidth, m_state.cellBorderStyle, m_state.cellBorderColor,
                                         m_state.cellBorderLightColor))
            UpdateCellBorderControls();
    });
}

// Call before loading: the Load methods start from a copy of m_state, so these flags carry into
// the loaded state.
void TfrmRVItemProp::setWebMode(bool web, bool classes)
{
    m_state.printGroupVisible = !web;
    m_state.classesVisible = classes;
    showPages();
}

void TfrmRVItemProp::showPages()
{
    // Tab i is shown according to pages[i].
    for (int i = 0; i < RvItemPropState::PageCount; ++i)
        pc->setTabVisible(i, m_state.pages[i]);
    // The first visible tab becomes current. Example: with only pages 3 to 5 on, the table tab
    // opens; with none on, the current tab stays.
    for (int i = 0; i < RvItemPropState::PageCount; ++i)
        if (m_state.pages[i]) {
            pc->setCurrentIndex(i);
            break;
        }
    bClear->setVisible(m_state.resetVisible);
    gbTransp->setVisible(m_state.transparencyVisible);
    gbSize->setVisible(m_state.sizeVisible);
    gbTablePrint->setVisible(m_state.printGroupVisible);
    for (QWidget *w : std::initializer_list<QWidget *>{lblTableClass, edTableClass, lblRowClass, edRowClass,
                                                       lblCellClass, edCellClass})
        w->setVisible(m_state.classesVisible);
    gbCellBorder->setVisible(m_state.cellBorderGroupVisible);
    lblCellBorderColor->setVisible(m_state.cellBorderColorVisible);
    cmbCellBorderColor->setVisible(m_state.cellBorderColorVisible);
    lblCellBorderLightColor->setVisible(m_state.cellBorderLightColorVisible);
    cmbCellBorderLightColor->setVisible(m_state.cellBorderLightColorVisible);
    // The first color caption switches wording when the border uses a single color instead of a
    // shadow and highlight pair.
    lblCellBorderColor->setText(m_state.singleColorCaption ? tr("&Цвет:") : tr("Цвет &тени:"));
}

void TfrmRVItemProp::toWidgets()
{
    // Raised for the whole fill, so the change handlers in build do not treat programmatic updates
    // as user edits.
    m_loading = true;
    const RvItemPropState &s = m_state;
    // picture
    QPixmap pixmap;
    // Empty or undecodable data gives a null pixmap, which clears the preview.
    pixmap.loadFromData(m_picture);
    // Before the first layout the label can be tiny, so below 51 px of width the fallback area is
    // 380 by 200. Example: an 800 by 400 image scales to 380 by 190, keeping its aspect; smaller
    // images are never enlarged.
    const QSize area = img->size().isValid() && img->width() > 50 ? img->size() : QSize(380, 200);
    if (!pixmap.isNull() && (pixmap.width() > area.width() || pixmap.height() > area.height()))
        pixmap = pixmap.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    img->setPixmap(pixmap);
    cbTransp->setChecked(s.transparent);
    cmbColor->setColor(s.transparentColor);
    cmbAlignTo->setCurrentIndex(s.alignTo);
    seTM->setOptionalValue(s.topMargin);
    seLM->setOptionalValue(s.leftMargin);
    seRM->setOptionalValue(s.rightMargin);
    seBM->setOptionalValue(s.bottomMargin);
    edAlt->setText(s.alt);
    edImageClass->setText(s.imageClass);
    lblDefSize->setText(tr("Оригинальный размер: %1 x %2").arg(s.naturalSize.width()).arg(s.naturalSize.height()));
    seWidth->setOptionalValue(s.width);
    seHeight->setOptionalValue(s.height);
    // line
    cmbBreakColor->setColor(s.lineColor);
    cmbWidth->setCurrentIndex(s.lineWidthIndex);
    cmbWidth->setLineColor(s.lineColor);
    // table
    seTableWidth->setOptionalValue(s.tableWidth);
    cmbTWType->setCurrentIndex(s.tableWidthUnit);
    cmbTableAlign->setCurrentIndex(s.tableAlign);
    seTableHeight->setOptionalValue(s.tableHeight);
    cmbTHType->setCurrentIndex(s.tableHeightUnit);
    cmbTableColor->setColor(s.tableColor);
    seCellPadding->setOptionalValue(s.cellPadding);
    seCellSpacing->setOptionalValue(s.cellSpacing);
    seHRC->setOptionalValue(s.headingRows);
    cbNoSplit->setChecked(s.noSplit);
    edTableClass->setText(s.tableClass);
    cbDiv->setChecked(s.div);
    // rows
    rgRowVAlign->setChoice(s.rowVAlign);
    // With mixed row classes the field stays empty and a placeholder marks the mix, so leaving it
    // blank keeps each row's own class.
    edRowClass->setText(s.rowClassMixed ? QString() : s.rowClass);
    edRowClass->setPlaceholderText(s.rowClassMixed ? tr("(разные)") : QString());
    // cells
    itemPropSetChecked(cbCellWidth, s.cellWidthCheck);
    seCellBestWidth->setOptionalValue(s.cellBestWidth);
    cmbCellBWType->setCurrentIndex(s.cellWidthUnit);
    itemPropSetChecked(cbCellHeight, s.cellHeightCheck);
    seCellBestHeight->setOptionalValue(s.cellBestHeight);
    cmbCellBHType->setCurrentIndex(s.cellHeightUnit);
    cmbCellColor->setColor(s.cellColor);
    rgCellVAlign->setChoice(s.cellVAlign);
    // Index order top, left, right, bottom matches the order of s.sides.
    const std::array<RvSideToolButton *, 4> sides = {btnTop, btnLeft, btnRight, btnBottom};
    for (int i = 0; i < 4; ++i)
        sides[i]->setSideState(s.sides[i].down, s.sides[i].flat);
    cmbCellBorderColor->setAutoColor(s.cellBorderAutoColor);
    cmbCellBorderLightColor->setAutoColor(s.cellBorderAutoLightColor);
    cmbCellBorderColor->setColor(s.cellOwnBorderColor);
    cmbCellBorderLightColor->setColor(s.cellOwnBorderLightColor);
    edCellClass->setText(s.cellClassMixed ? QString() : s.cellClass);
    edCellClass->setPlaceholderText(s.cellClassMixed ? tr("(разные)") : QString());
    // Called after the values, so visibility follows the state just loaded.
    showPages();
    m_loading = false;
}

void TfrmRVItemProp::fromWidgets()
{
    // Fields without a control here, such as page and visibility flags, border width and style,
    // and the four spacings, keep their current values.
    RvItemPropState &s = m_state;
    s.transparent = cbTransp->isChecked();
    // An empty choice becomes an invalid QColor; the table and cell colors below keep the combo's
    // optional value instead.
    s.transparentColor = cmbColor->color().value_or(QColor());
    s.alignTo = cmbAlignTo->currentIndex();
    s.topMargin = seTM->optionalValue();
    s.leftMargin = seLM->optionalValue();
    s.rightMargin = seRM->optionalValue();
    s.bottomMargin = seBM->optionalValue();
    s.alt = edAlt->text();
    s.imageClass = edImageClass->text();
    s.width = seWidth->optionalValue();
    s.height = seHeight->optionalValue();
    s.lineColor = cmbBreakColor->color().value_or(QColor());
    // No selection (-1) is stored as index 0.
    s.lineWidthIndex = qMax(0, cmbWidth->currentIndex());
    s.tableWidth = seTableWidth->optionalValue();
    s.tableWidthUnit = cmbTWType->currentIndex();
    s.tableAlign = cmbTableAlign->currentIndex();
    s.tableHeight = seTableHeight->optionalValue();
    s.tableHeightUnit = cmbTHType->currentIndex();
    s.tableColor = cmbTableColor->color();
    s.cellPadding = seCellPadding->optionalValue();
    s.cellSpacing = seCellSpacing->optionalValue();
    s.headingRows = seHRC->optionalValue();
    s.noSplit = cbNoSplit->isChecked();
    s.tableClass = edTableClass->text();
    s.div = cbDiv->isChecked();
    s.rowVAlign = rgRowVAlign->choice();
    // A mixed class is kept only while the field stays empty. Example: with mixed rows, typing x
    // sets rowClass to x for all rows and clears the mixed flag.
    if (!s.rowClassMixed || !edRowClass->text().isEmpty()) {
        s.rowClass = edRowClass->text();
        s.rowClassMixed = false;
    }
    s.cellWidthCheck = itemPropCheck(cbCellWidth);
    s.cellBestWidth = seCellBestWidth->optionalValue();
    s.cellWidthUnit = cmbCellBWType->currentIndex();
    s.cellHeightCheck = itemPropCheck(cbCellHeight);
    s.cellBestHeight = seCellBestHeight->optionalValue();
    s.cellHeightUnit = cmbCellBHType->currentIndex();
    s.cellColor = cmbCellColor->color();
    s.cellVAlign = rgCellVAlign->choice();
    const std::array<RvSideToolButton *, 4> sides = {btnTop, btnLeft, btnRight, btnBottom};
    for (int i = 0; i < 4; ++i)
        s.sides[i] = {sides[i]->isChecked(), sides[i]->isMixed()};
    s.cellOwnBorderColor = cmbCellBorderColor->color();
    s.cellOwnBorderLightColor = cmbCellBorderLightColor->color();
    if (!s.cellClassMixed || !edCellClass->text().isEmpty()) {
        s.cellClass = edCellClass->text();
        s.cellClassMixed = false;
    }
}

RvItemPropState TfrmRVItemProp::state()
{
    // Synced first, so the result includes edits the user has not applied yet.
    fromWidgets();
    return m_state;
}

void TfrmRVItemProp::setState(const RvItemPropState &state)
{
    m_state = state;
    toWidgets();
}

bool TfrmRVItemProp::LoadItemProperties(RvEdit *edit)
{
    // Starts from a copy of m_state so the web-mode flags reach the free function; on false the
    // form is left unchanged.
    RvItemPropState s = m_state;
    if (!::LoadItemProperties(edit, s))
        return false;
    // Only pictures carry preview bytes; any other item kind clears the preview so no old image
    // remains.
    m_picture = s.itemKind == RvItemKind::Picture || s.itemKind == RvItemKind::HotPicture
                    ? edit->rvDocument()->pictureData(s.itemId)
                    : QByteArray();
    setState(s);
    return true;
}

void TfrmRVItemProp::ApplyItemProperties(RvEdit *edit)
{
    fromWidgets();
    ::ApplyItemProperties(edit, m_state);
}

void TfrmRVItemProp::LoadTableProperties(RvEdit *edit, QTextTable *table, bool tableOnly)
{
    RvItemPropState s = m_state;
    ::LoadTableProperties(edit, table, tableOnly, s);
    // Tables have no preview, so stale picture bytes are dropped.
    m_picture.clear();
    setState(s);
}

void TfrmRVItemProp::ApplyTableProperties(RvEdit *edit, QTextTable *table)
{
    fromWidgets();
    ::ApplyTableProperties(edit, table, m_state);
}

void TfrmRVItemProp::ResetTableFormatting()
{
    // With no ask hook the reset runs without confirmation; answering no leaves both state and
    // controls untouched.
    if (ask && !ask(tr("Вы действительно хотите очистить форматирование таблицы?")))
        return;
    // Pull, change, refill: unsaved edits on other controls survive the reset step.
    fromWidgets();
    ::ResetTableFormatting(m_state);
    toWidgets();
}

void TfrmRVItemProp::UpdateCellBorderControls()
{
    fromWidgets();
    ::UpdateCellBorderControls(m_state);
    toWidgets();
}

bool TfrmRVItemProp::sideKey(int key)
{
    // Built once; it maps a key to the member that holds its side button.
    static const QHash<int, RvSideToolButton *TfrmRVItemProp::*> keys = {
        {Qt::Key_T, &TfrmRVItemProp::btnTop},
        {Qt::Key_L, &TfrmRVItemProp::btnLeft},
        {Qt::Key_R, &TfrmRVItemProp::btnRight},
        {Qt::Key_B, &TfrmRVItemProp::btnBottom},
    };
    const auto it = keys.find(key);
    // Returns false unless the cells tab and its border group are shown, so the key press is then
    // passed on unchanged.
    if (it == keys.end() || !pc->isTabVisible(RvItemPropState::CellsPage) || gbCellBorder->isHidden())
        return false;
    (this->*it.value())->toggleSide();
    return true;
}

bool TfrmRVItemProp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only Ctrl with no other modifier matches, so Ctrl+Shift+T reaches the control as usual.
        if (key->modifiers() == Qt::ControlModifier && sideKey(key->key()))
            return true;
        if (watched == cmbTableAlign && key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            // Delete with no modifier clears the table alignment choice, which the combo offers no
            // other way to do; the key press is consumed.
            cmbTableAlign->setCurrentIndex(-1);
            return true;
        }
    }
    return TfrmQELRVBase::eventFilter(watched, event);
}

// Returns false on cancel with state untouched; the fields are owned by the dialog through its
// layout.
bool TfrmRVItemProp::execSpacingDialog(QWidget *parent, RvItemPropState &state)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(tr("Интервалы"));
    auto *form = new QFormLayout(&dialog);
    const QStringList captions = {tr("Между ячейками по горизонтали:"), tr("Между ячейками по вертикали:"),
                                  tr("От рамки по горизонтали:"), tr("От рамки по вертикали:")};
    std::array<RvEmptySpinBox *, 4> fields{};
    for (int i = 0; i < 4; ++i) {
        // The two spacings between cells allow -1, and the two spacings from the border start at
        // 0.
        fields[i] = new RvEmptySpinBox(i < 2 ? -1 : 0, 30);
        fields[i]->setOptionalValue(state.spacings[i]);
        form->addRow(captions[i], fields[i]);
    }
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(tr("ОК"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Отмена"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Fields left empty keep their old state value.
    for (int i = 0; i < 4; ++i)
        if (!fields[i]->isEmpty())
            state.spacings[i] = fields[i]->value();
    return true;
}

// The four outputs are written only after an accept; an empty color choice keeps the previous
// color.
bool TfrmRVItemProp::execBorderDialog(QWidget *parent, int &width, RvTableBorderStyle &style, QColor &color,
                                      QColor &light)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(tr("Рамка"));
    auto *form = new QFormLayout(&dialog);
    auto *widthField = new QSpinBox;
    widthField->setRange(0, 20);
    widthField->setValue(width);
    auto *styles = new QComboBox;
    styles->addItems(itemPropBorderStyles());
    styles->setCurrentIndex(int(style));
    auto *colorCombo = new RvColorCombo;
    colorCombo->setColor(color);
    auto *lightCombo = new RvColorCombo;
    lightCombo->setColor(light);
    form->addRow(tr("Толщина:"), widthField);
    form->addRow(tr("Вид:"), styles);
    form->addRow(tr("Цвет:"), colorCombo);
    form->addRow(tr("Цвет подсветки:"), lightCombo);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(tr("ОК"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Отмена"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    width = widthField->value();
    // No selection (-1) falls back to the first style.
    style = RvTableBorderStyle(qMax(0, styles->currentIndex()));
    color = colorCombo->color().value_or(color);
    light = lightCombo->color().value_or(light);
    return true;
}

void rvUseItemPropertiesDialog(RvfCommands &commands, bool webMode, std::function<bool(TfrmRVItemProp *form)> exec)
{
    // The default runs the dialog modally; a caller may pass its own exec to drive the form
    // another way.
    if (!exec)
        exec = [](TfrmRVItemProp *form) { return form->exec() == QDialog::Accepted; };
    commands.propertiesDialog = [webMode, exec](RvEdit *edit, bool tableProperties) {
        // A fresh dialog per call, parented to the editor's window.
        TfrmRVItemProp form(edit->window());
        // Class fields appear only for table properties in web mode; set before loading because
        // loads copy m_state.
        form.setWebMode(webMode, webMode && tableProperties);
        if (tableProperties) {
            QTextTable *table = edit->textCursor().currentTable();
            // With the cursor outside any table, the command does nothing.
            if (!table)
                return;
            form.LoadTableProperties(edit, table, false);
            if (!exec(&form))
                return;
            // Grouping makes the whole set of table changes undo in one step.
            edit->beginUndoGroup(RvUndoKind::Change);
            form.ApplyTableProperties(edit, table);
            edit->endUndoGroup();
            return;
        }
        // Item properties are applied only if loading succeeded and the user accepted.
        if (form.LoadItemProperties(edit) && exec(&form))
            form.ApplyItemProperties(edit);
    };
}
