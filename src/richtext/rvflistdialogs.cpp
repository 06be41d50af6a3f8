/*
 * Implements two list-format dialogs. TfrmRVListCustom edits a list style level by level. Widget
 * signals write into m_state, which LoadListLevel fills and StoreListStyle reads back.
 * ShowListLevel and ShowLevelDetails then copy the current level into the widgets while m_loading
 * is set, so the signals this fires do not write back. Edits end by rebuilding a preview document
 * whose item ids are mapped to levels, so clicking the sample selects a level. TfrmRVListProp
 * shows a two-page gallery of thumbnails from m_gallery, writes edits and resets into
 * GalleryStyles() as well, and edits a slot with a TfrmRVListCustom run through customDialog.
 */
#include "richtext/rvflistdialogs.h"

#include "platform/core/exception.h"
#include "platform/graphics/picturefile.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvsymbolfont.h"
#include "richtext/rvfdialogparts.h"
#include "richtext/rvfsampleview.h"
#include "richtext/rvfsymboldialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A marker font as it is drawn here (symbol fonts through their table), at a size for a button.
QFont listDlgDisplayFont(const QFont &stored, int pixelSize)
{
    // Symbol fonts are swapped for their display font first. The pixel size is set on the result,
    // so every slot glyph has the same height whatever point size the stored font had.
    QFont font = rvsymbol::isSymbolFont(stored.family()) ? rvsymbol::displayFont(stored) : stored;
    font.setPixelSize(pixelSize);
    return font;
}

QPixmap listDlgPicture(const QByteArray &data)
{
    QPixmap pixmap;
    // If the data cannot be decoded, the pixmap stays null and the label shows nothing.
    pixmap.loadFromData(data);
    return pixmap;
}
} // namespace

// ---- level dialog ----

TfrmRVListCustom::TfrmRVListCustom(QWidget *parent) : TfrmQELRVBase(parent)
{
    setWindowTitle(tr("Свойства списка"));
    build();
    // Code, font and charset are in/out arguments. They change only when the dialog is accepted;
    // returning false leaves them untouched.
    symbolDialog = [this](int &code, QString &font, int &charset) {
        TfrmInsertSymbol dialog(this);
        dialog.setWindowTitle(tr("Изменить символ маркера"));
        dialog.btnOk->setText(QStringLiteral("OK"));
        dialog.SetSymbol(code, font, charset);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        dialog.GetSymbol(code, font, charset);
        return true;
    };
    fontDialog = [this](QFont &font) {
        bool ok = false;
        // The caller's font is overwritten only when the user confirms. The function returns false
        // on cancel so chooseFont can stop.
        const QFont chosen = QFontDialog::getFont(&ok, font, this);
        if (ok)
            font = chosen;
        return ok;
    };
    pictureFile = [this] {
        // Returns an empty string on cancel, which choosePicture treats as no choice.
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            tr("Картинки (*.png *.bmp *.gif *.jpg *.jpeg *.ico)"));
    };
    errorBox = [this](const QString &text, const QString &title) { QMessageBox::critical(this, title, text); };
}

void TfrmRVListCustom::build()
{
    auto *layout = new QGridLayout(this);

    auto *gbLevels = rvfNamed(new QGroupBox(tr(" Уровни ")), "gbLevels");
    auto *ll = new QVBoxLayout(gbLevels);
    lstLevels = rvfNamed(new QListWidget, "lstLevels");
    lstLevels->setMaximumWidth(70);
    seCount = rvfNamed(new QSpinBox, "seCount");
    // The count runs from 1 to 9 by default; fillLevels raises the maximum for styles with more
    // levels.
    seCount->setRange(1, 9);
    ll->addWidget(lstLevels, 1);
    ll->addWidget(rvfBuddyLabel(tr("&Кол-во:"), seCount));
    ll->addWidget(seCount);
    layout->addWidget(gbLevels, 0, 0, 3, 1);

    auto *gbProps = rvfNamed(new QGroupBox(tr(" Свойства списка ")), "gbProps");
    auto *pl = new QVBoxLayout(gbProps);
    cmbNumbers = rvfNamed(new QComboBox, "cmbNumbers");
    // Entry 0 is the marker kind and entries 1 to 5 are numbering kinds. The entry index goes to
    // rvListTypeChosen, and rvListTypeEntry maps a ListType back to an entry.
    cmbNumbers->addItems({tr("маркер"), QStringLiteral("1, 2, 3, ..."), QStringLiteral("I, II, III, ..."),
                          QStringLiteral("i, ii, iii, ..."), QStringLiteral("A, B, C, ..."),
                          QStringLiteral("a, b, c, ...")});
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(rvfBuddyLabel(tr("&Тип списка:"), cmbNumbers));
    typeRow->addWidget(cmbNumbers, 1);
    pl->addLayout(typeRow);
    pcKind = rvfNamed(new QStackedWidget, "pcKind");
    pl->addWidget(pcKind);

    // "Маркер"
    auto *bulletPage = rvfNamed(new QWidget, "tsBullet");
    auto *bl = new QHBoxLayout(bulletPage);
    gbBullets = rvfNamed(new QGroupBox(tr(" Символ маркера ")), "gbBullets");
    auto *sl = new QHBoxLayout(gbBullets);
    bgSlots = new QButtonGroup(this);
    // Six slots with ids 0 to 5 in bgSlots. The event filter on each slot turns a double-click
    // into choosing a new symbol for it.
    for (int i = 0; i < 6; ++i) {
        auto *slot = new QToolButton;
        slot->setObjectName(QStringLiteral("slot%1").arg(i));
        slot->setCheckable(true);
        slot->setFixedSize(34, 34);
        bgSlots->addButton(slot, i);
        slot->installEventFilter(this);
        sl->addWidget(slot);
        bulletSlots.append(slot);
    }
    bl->addWidget(gbBullets);
    auto *bb = new QVBoxLayout;
    btnBulletFont = rvfNamed(new QPushButton(tr("&Шрифт...")), "btnBulletFont");
    btnBullet = rvfNamed(new QPushButton(tr("&Маркер...")), "btnBullet");
    cmbBulletColor = rvfNamed(new RvColorCombo, "cmbBulletColor");
    cmbBulletColor->setToolTip(tr("Цвет шрифта"));
    bb->addWidget(btnBulletFont);
    bb->addWidget(btnBullet);
    bb->addWidget(cmbBulletColor);
    bl->addLayout(bb);
    // Pages go in as bullet, number, picture, other. ShowLevelDetails picks them by index through
    // BulletKind, NumberKind, PictureKind and OtherKind, so inserting a page here shifts what
    // those constants show.
    pcKind->addWidget(bulletPage);

    // "Номер"
    auto *numberPage = rvfNamed(new QWidget, "tsNumber");
    auto *nl = new QGridLayout(numberPage);
    edFormat = rvfNamed(new QLineEdit, "edFormat");
    btnNumberFont = rvfNamed(new QPushButton(tr("Ш&рифт...")), "btnNumberFont");
    nl->addWidget(rvfBuddyLabel(tr("&Формат номера:"), edFormat), 0, 0, 1, 2);
    nl->addWidget(edFormat, 1, 0);
    nl->addWidget(btnNumberFont, 1, 1);
    auto *gbNumber = rvfNamed(new QGroupBox(tr(" Номер ")), "gbNumber");
    auto *gl = new QHBoxLayout(gbNumber);
    cmbLevel = rvfNamed(new QComboBox, "cmbLevel");
    btnInsert = rvfNamed(new QToolButton, "btnInsert");
    btnInsert->setText(QStringLiteral("+"));
    btnInsert->setToolTip(tr("Вставить номер"));
    gl->addWidget(cmbLevel, 1);
    gl->addWidget(btnInsert);
    nl->addWidget(gbNumber, 2, 0);
    cmbNumberColor = rvfNamed(new RvColorCombo, "cmbNumberColor");
    cmbNumberColor->setToolTip(tr("Цвет шрифта"));
    nl->addWidget(cmbNumberColor, 2, 1);
    cbStart = rvfNamed(new QCheckBox(tr("&Начать нумерацию уровня с:")), "cbStart");
    seStart = rvfNamed(new QSpinBox, "seStart");
    seStart->setRange(0, 1000);
    nl->addWidget(cbStart, 3, 0);
    nl->addWidget(seStart, 3, 1);
    pcKind->addWidget(numberPage);

    // "Иконка"
    auto *picturePage = rvfNamed(new QWidget, "tsPicture");
    auto *il = new QHBoxLayout(picturePage);
    imgPicture = rvfNamed(new QLabel, "imgPicture");
    imgPicture->setFixedSize(64, 64);
    imgPicture->setFrameShape(QFrame::StyledPanel);
    imgPicture->setAlignment(Qt::AlignCenter);
    // A double-click on the picture opens the file chooser (see eventFilter).
    imgPicture->installEventFilter(this);
    btnPicture = rvfNamed(new QPushButton(tr("&Иконка...")), "btnPicture");
    il->addWidget(imgPicture);
    il->addWidget(btnPicture, 0, Qt::AlignTop);
    il->addStretch();
    pcKind->addWidget(picturePage);
    pcKind->addWidget(rvfNamed(new QWidget, "tsOther")); // "Другой"
    layout->addWidget(gbProps, 0, 1, 1, 2);

    gbMarkerPos = rvfNamed(new QGroupBox(tr(" Положение маркера ")), "gbMarkerPos");
    auto *ml = new QGridLayout(gbMarkerPos);
    rgMarkerAlign = new RvRadioGroup(this);
    const QStringList aligns = {tr("вл&ево"), tr("впр&аво"), tr("по &центру")};
    for (int i = 0; i < aligns.size(); ++i) {
        auto *rb = new QRadioButton(aligns[i]);
        rb->setObjectName(QStringLiteral("rbMarker%1").arg(i));
        // The button id is used directly as an RvMarkerAlignment value in levelEdited and
        // ShowLevelDetails. The order of the labels therefore decides which alignment each button
        // stands for.
        rgMarkerAlign->addButton(rb, i);
        ml->addWidget(rb, i, 0);
    }
    seMarkerIndent = rvfNamed(new QSpinBox, "seMarkerIndent");
    seMarkerIndent->setRange(0, 1000);
    ml->addWidget(rvfBuddyLabel(tr("&на:"), seMarkerIndent), 0, 1);
    ml->addWidget(seMarkerIndent, 0, 2);
    layout->addWidget(gbMarkerPos, 1, 1);

    auto *gbTextPos = rvfNamed(new QGroupBox(tr(" Положение текста ")), "gbTextPos");
    auto *tl = new QGridLayout(gbTextPos);
    seLeftIndent = rvfNamed(new QSpinBox, "seLeftIndent");
    seLeftIndent->setRange(0, 1000);
    seFirstIndent = rvfNamed(new QSpinBox, "seFirstIndent");
    seFirstIndent->setRange(0, 1000);
    tl->addWidget(rvfBuddyLabel(tr("Отступ с&лева:"), seLeftIndent), 0, 0);
    tl->addWidget(seLeftIndent, 0, 1);
    tl->addWidget(rvfBuddyLabel(tr("Отступ &первой строки:"), seFirstIndent), 1, 0);
    tl->addWidget(seFirstIndent, 1, 1);
    tl->addWidget(new QLabel(tr("от отступа слева")), 2, 1);
    layout->addWidget(gbTextPos, 1, 2);

    auto *gbPreview = rvfNamed(new QGroupBox(tr(" Образец ")), "gbPreview");
    auto *vl = new QVBoxLayout(gbPreview);
    rvPreview = rvfNamed(new RvfSampleView, "rvPreview");
    rvPreview->setMinimumHeight(150);
    rvPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Presses on the preview's viewport are caught in eventFilter to select the level under the
    // mouse.
    rvPreview->viewport()->installEventFilter(this);
    cbOneLevel = rvfNamed(new QCheckBox(tr("Образец на &одном уровне")), "cbOneLevel");
    vl->addWidget(rvPreview, 1);
    vl->addWidget(cbOneLevel);
    layout->addWidget(gbPreview, 2, 1, 1, 2);
    layout->setRowStretch(2, 1);

    layout->addWidget(rvfOkCancel(this, QStringLiteral("OK"), btnOk, btnCancel), 3, 0, 1, 3);
    resize(560, 520);

    // ---- events ----
    connect(lstLevels, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 comes while fillLevels clears the list. m_loading also blocks the rows it sets.
        if (!m_loading && row >= 0)
            selectLevel(row);
    });
    // setValue in fillLevels emits this signal; m_loading keeps that from being taken as a user
    // change of the level count.
    connect(seCount, &QSpinBox::valueChanged, this, [this](int count) {
        if (m_loading)
            return;
        rvListCountChanged(m_state, count);
        fillLevels();
        ShowListLevel();
    });
    // activated fires only on user choice, so setCurrentIndex in ShowListLevel does not come back
    // here.
    connect(cmbNumbers, &QComboBox::activated, this, [this](int entry) {
        rvListTypeChosen(m_state, entry);
        ShowListLevel();
    });
    connect(bgSlots, &QButtonGroup::idClicked, this, [this](int slot) {
        rvListSlotChosen(m_state, slot);
        ShowListLevel();
    });
    connect(btnBullet, &QPushButton::clicked, this, &TfrmRVListCustom::chooseSymbol);
    auto chooseFont = [this] {
        // Both font buttons share this handler. On the bullet page, the font also goes into the
        // selected slot's marker so the slot button shows it.
        QFont font = m_state.current().Font;
        if (!fontDialog(font))
            return;
        m_state.current().Font = font;
        if (pcKind->currentIndex() == BulletKind)
            m_state.markers[m_state.slot].Font = font;
        ShowListLevel();
    };
    connect(btnBulletFont, &QPushButton::clicked, this, chooseFont);
    connect(btnNumberFont, &QPushButton::clicked, this, chooseFont);
    for (RvColorCombo *combo : {cmbBulletColor, cmbNumberColor})
        connect(combo, &RvColorCombo::colorChanged, this, [this, combo] {
            // An empty optional leaves FontColor as it was.
            const std::optional<QColor> color = combo->color();
            if (color)
                m_state.current().FontColor = *color; // the automatic entry: the text colour
            ShowListLevel();
        });
    connect(edFormat, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited fires only when the user types, so the setText call in ShowLevelDetails does
        // not rewrite FormatString.
        m_state.current().FormatString = rvListFormatFromDisplay(text);
        UpdateListPreview();
    });
    connect(btnInsert, &QToolButton::clicked, this, &TfrmRVListCustom::insertPlaceholder);
    connect(cbStart, &QCheckBox::toggled, this, [this](bool on) {
        // Unchecking resets StartFrom to 1. ShowLevelDetails reads that value as no custom start,
        // because it checks cbStart exactly when StartFrom is not 1.
        seStart->setVisible(on);
        if (!m_loading && !on) {
            m_state.current().StartFrom = 1;
            UpdateListPreview();
        }
    });
    connect(btnPicture, &QPushButton::clicked, this, &TfrmRVListCustom::choosePicture);
    // All four spinners and the alignment buttons go to levelEdited, which rereads every one of
    // them.
    for (QSpinBox *spin : {seStart, seMarkerIndent, seLeftIndent, seFirstIndent})
        connect(spin, &QSpinBox::valueChanged, this, &TfrmRVListCustom::levelEdited);
    connect(rgMarkerAlign, &QButtonGroup::idClicked, this, &TfrmRVListCustom::levelEdited);
    connect(cbOneLevel, &QCheckBox::toggled, this, &TfrmRVListCustom::UpdateListPreview);
}

void TfrmRVListCustom::levelEdited()
{
    if (m_loading)
        return;
    RvListLevel &level = m_state.current();
    // StartFrom is taken from the spinner only while the box is checked; otherwise it keeps its
    // value.
    if (cbStart->isChecked())
        level.StartFrom = seStart->value();
    // A negative choice means no button is checked, and the alignment is then left as it is.
    if (rgMarkerAlign->choice() >= 0)
        level.MarkerAlignment = static_cast<RvMarkerAlignment>(rgMarkerAlign->choice());
    level.MarkerIndent = seMarkerIndent->value();
    level.LeftIndent = seLeftIndent->value();
    level.FirstIndent = seFirstIndent->value();
    UpdateListPreview();
}

void TfrmRVListCustom::fillLevels()
{
    // m_loading is saved and restored rather than cleared, so a caller that already set it keeps
    // the guard after this returns.
    const bool loading = m_loading;
    m_loading = true;
    const int count = int(m_state.style.Levels.size());
    // The maximum is raised before setValue so a longer style is not clamped. For example, 12
    // levels give a maximum of 12, while 4 levels keep it at 9.
    seCount->setMaximum(qMax(9, count));
    seCount->setValue(count);
    lstLevels->clear();
    for (int i = 1; i <= count; ++i)
        lstLevels->addItem(QString::number(i));
    lstLevels->setCurrentRow(m_state.level);
    m_loading = loading;
}

void TfrmRVListCustom::LoadListLevel(const RvListStyle &style)
{
    ::LoadListLevel(m_state, style);
    m_loading = true;
    cbOneLevel->setChecked(style.OneLevelPreview);
    m_loading = false;
    fillLevels();
    ShowListLevel();
}

void TfrmRVListCustom::StoreListStyle(RvListStyle &style) const
{
    ::StoreListStyle(m_state, style, cbOneLevel->isChecked());
}

void TfrmRVListCustom::selectLevel(int level)
{
    // The row is set again from m_state.level under the guard, so currentRowChanged does not
    // reenter selectLevel.
    rvListLevelChosen(m_state, level);
    const bool loading = m_loading;
    m_loading = true;
    lstLevels->setCurrentRow(m_state.level);
    m_loading = loading;
    ShowListLevel();
}

void TfrmRVListCustom::ShowListLevel()
{
    const bool loading = m_loading;
    m_loading = true;
    cmbNumbers->setCurrentIndex(rvListTypeEntry(m_state.current().ListType));
    m_loading = loading;
    ShowLevelDetails();
}

void TfrmRVListCustom::showSlots()
{
    for (int i = 0; i < 6; ++i) {
        const TBulletCharacter &b = m_state.markers[i];
        bulletSlots[i]->setFont(listDlgDisplayFont(b.Font, 18));
        // Unicode markers show TextW as it is; others are mapped through rvsymbol::displayText for
        // their font family.
        bulletSlots[i]->setText(b.Unicode ? b.TextW : rvsymbol::displayText(b.Font.family(), b.Text));
        bulletSlots[i]->setToolTip(b.Font.family());
    }
    // QButtonGroup is exclusive by default, so checking this slot unchecks the previous one.
    bulletSlots[m_state.slot]->setChecked(true);
}

void TfrmRVListCustom::ShowLevelDetails()
{
    const bool loading = m_loading;
    m_loading = true;
    RvListLevel &level = m_state.current();
    switch (level.ListType) {
    case RvListType::Bullet:
    case RvListType::UnicodeBullet:
        rvListShowBullet(m_state);
        showSlots();
        cmbBulletColor->setColor(level.FontColor);
        pcKind->setCurrentIndex(BulletKind);
        gbMarkerPos->setTitle(tr(" Положение маркера "));
        break;
    case RvListType::Picture:
    case RvListType::ImageList:
        imgPicture->setPixmap(listDlgPicture(level.Picture));
        pcKind->setCurrentIndex(PictureKind);
        gbMarkerPos->setTitle(tr(" Положение иконки "));
        break;
    case RvListType::Decimal:
    case RvListType::LowerAlpha:
    case RvListType::UpperAlpha:
    case RvListType::LowerRoman:
    case RvListType::UpperRoman: {
        edFormat->setText(rvListFormatToDisplay(level.FormatString));
        QFont font = level.Font;
        // The format text uses the level's font family at a fixed 8 points, whatever size the
        // level stores.
        font.setPointSize(8);
        edFormat->setFont(font);
        cmbLevel->clear();
        // Entries carry 1-based level numbers up to the current level, plus a selected-level entry
        // with the same number, which is preselected. At level index 2 the data values are 1, 2, 3
        // and 3.
        for (int i = 1; i <= m_state.level + 1; ++i)
            cmbLevel->addItem(tr("Уровень %1").arg(i), i);
        cmbLevel->addItem(tr("Выбранный уровень"), m_state.level + 1);
        cmbLevel->setCurrentIndex(cmbLevel->count() - 1);
        // A StartFrom of 1 counts as the default, so the box and spinner show only for other
        // values.
        cbStart->setChecked(level.StartFrom != 1);
        seStart->setVisible(level.StartFrom != 1);
        seStart->setValue(level.StartFrom);
        cmbNumberColor->setColor(level.FontColor);
        pcKind->setCurrentIndex(NumberKind);
        gbMarkerPos->setTitle(tr(" Положение номера "));
        break;
    }
    default:
        pcKind->setCurrentIndex(OtherKind);
        break;
    }
    // Alignment and indents are shared by all list kinds, so they are set after the switch.
    rgMarkerAlign->setChoice(static_cast<int>(level.MarkerAlignment));
    seMarkerIndent->setValue(level.MarkerIndent);
    seLeftIndent->setValue(level.LeftIndent);
    seFirstIndent->setValue(level.FirstIndent);
    m_loading = loading;
    UpdateListPreview();
}

void TfrmRVListCustom::UpdateListPreview()
{
    // Works on a copy, so halving the indents for the sample never touches m_state.
    RvListStyle preview = m_state.style;
    preview.OneLevelPreview = cbOneLevel->isChecked();
    for (RvListLevel &level : preview.Levels) {
        // Indents are halved for the small sample with rounding. For example, 37 becomes
        // qRound(18.5), which is 19, and 20 becomes 10.
        level.LeftIndent = qRound(level.LeftIndent / 2.0);
        level.FirstIndent = qRound(level.FirstIndent / 2.0);
        level.MarkerIndent = qRound(level.MarkerIndent / 2.0);
    }
    RvStyleSheet sheet;
    sheet.TextStyles[0].FontName = QStringLiteral("Arial");
    sheet.TextStyles[0].SpecialSize = 7;
    sheet.TextStyles[0].Color = QColor(96, 96, 96);
    // The sheet holds one list style, so listNo 0 below refers to the preview style.
    sheet.ListStyles = {preview};
    RvDocument *doc = rvPreview->sampleDocument();
    doc->textDocument()->clear();
    doc->setStyleSheet(sheet);
    m_previewLevels.clear();
    qint64 selected = 0;
    const QString text = tr("Текст списка текст списка текст списка");
    for (int i = 0; i < preview.Levels.size(); ++i) {
        RvNewItem marker = doc->newItem(RvItemKind::ListMarker);
        marker.listNo = 0;
        marker.listLevel = i;
        // Both the marker and the text item map to level i, so a press on either selects that
        // level. The dashed separator line is not mapped.
        m_previewLevels.insert(doc->appendItem(marker, RvInsertMode::Direct).id, i);
        RvNewItem item = doc->newItem(RvItemKind::Text);
        item.text = text;
        // continuesLine puts the text on the marker's paragraph instead of starting a new one.
        item.continuesLine = true;
        const qint64 id = doc->appendItem(item, RvInsertMode::Direct).id;
        m_previewLevels.insert(id, i);
        if (i == m_state.level)
            selected = id;
        RvNewItem plain = doc->newItem(RvItemKind::Text);
        plain.text = QStringLiteral("------------------");
        doc->appendItem(plain, RvInsertMode::Direct);
    }
    const QColor highlight = palette().color(QPalette::Highlight).lighter(170);
    // Only the selected level's text item gets the light highlight; every other id gets an invalid
    // colour.
    rvPreview->setItemBackgroundHook(
        [selected, highlight](qint64 id) { return id == selected ? highlight : QColor(); });
    // The view follows its text cursor: put it on the selected level's paragraph.
    QTextCursor cursor(doc->textDocument());
    cursor.setPosition(doc->findItem(selected).position);
    rvPreview->setTextCursor(cursor);
    rvPreview->ensureCursorVisible();
    rvPreview->viewport()->update();
}

void TfrmRVListCustom::insertPlaceholder()
{
    // The item data is a 1-based level number.
    const int level = cmbLevel->currentData().toInt();
    if (level < 1)
        return;
    // For level 2 the placeholder is "<l2>". It is inserted at the cursor and then selected.
    const QString placeholder = QStringLiteral("<l%1>").arg(level);
    const int at = edFormat->cursorPosition();
    edFormat->insert(placeholder);
    edFormat->setSelection(at, int(placeholder.size()));
    // The whole edited text is converted back, since insert does not emit textEdited.
    m_state.current().FormatString = rvListFormatFromDisplay(edFormat->text());
    UpdateListPreview();
}

void TfrmRVListCustom::chooseSymbol()
{
    const TBulletCharacter &b = m_state.markers[m_state.slot];
    // The code is the first UTF-16 unit of TextW for Unicode markers or of Text otherwise, and 0
    // when that text is empty.
    int code = (b.Unicode ? b.TextW : b.Text).isEmpty() ? 0 : (b.Unicode ? b.TextW : b.Text).at(0).unicode();
    QString font = b.Font.family();
    // Unicode markers use the default charset. Non-Unicode markers with the default charset are
    // offered as ANSI; others keep their own charset.
    int charset = b.Unicode ? rvCharsetDefault : b.Charset == rvCharsetDefault ? rvCharsetAnsi : b.Charset;
    if (!symbolDialog(code, font, charset))
        return;
    rvListSymbolChosen(m_state, code, font, charset);
    ShowListLevel();
}

void TfrmRVListCustom::choosePicture()
{
    const QString file = pictureFile();
    if (file.isEmpty())
        return;
    QByteArray data;
    // If readPictureFile throws, the error is shown and the level's picture stays unchanged.
    try {
        data = qv::graphics::readPictureFile(file);
    } catch (const qv::Exception &e) {
        errorBox(tr("Ошибка при загрузке картинки") + u'\n' + e.message(), tr("Ошибка"));
        return;
    }
    // The raw file bytes are stored; listDlgPicture decodes them for display.
    m_state.current().Picture = data;
    ShowListLevel();
}

bool TfrmRVListCustom::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto *button = qobject_cast<QToolButton *>(watched);
        if (button && bulletSlots.contains(button)) {
            // Clicking first makes this slot the chosen one through idClicked, so chooseSymbol
            // reads the right m_state.slot.
            button->click();
            chooseSymbol();
            return true;
        }
        if (watched == imgPicture) {
            choosePicture();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress && watched == rvPreview->viewport()) {
        // A press on a preview item that maps to a level selects that level and is consumed;
        // presses elsewhere go on to the base class.
        const RvItem item = rvPreview->itemAtPoint(static_cast<QMouseEvent *>(event)->position().toPoint());
        const auto it = m_previewLevels.constFind(item.id);
        if (it != m_previewLevels.constEnd()) {
            selectLevel(*it);
            return true;
        }
    }
    return TfrmQELRVBase::eventFilter(watched, event);
}

// ---- gallery ----

TfrmRVListProp::TfrmRVListProp(QWidget *parent) : TfrmQELRVBase(parent), m_gallery(GalleryStyles())
{
    setWindowTitle(tr("Формат списка"));
    auto *layout = new QVBoxLayout(this);
    pc = rvfNamed(new QTabWidget, "pc");
    const QString pages[] = {tr(" Маркированный "), tr(" Нумерованный ")};
    const QString groups[] = {tr(" Маркированный список "), tr(" Нумерованный список ")};
    for (int page = 0; page < 2; ++page) {
        auto *sheet = new QWidget;
        auto *sl = new QVBoxLayout(sheet);
        auto *group = new QGroupBox(groups[page]);
        auto *grid = new QGridLayout(group);
        rgSlots[page] = new QButtonGroup(this);
        // Slot ids run from 0 to SlotCount - 1 in a grid three columns wide; for example, slot 4
        // goes to row 1, column 1.
        for (int slot = 0; slot < RvListGallery::SlotCount; ++slot) {
            auto *button = new QToolButton;
            button->setObjectName(QStringLiteral("slot%1_%2").arg(page).arg(slot));
            button->setCheckable(true);
            button->setIconSize(ThumbnailSize);
            button->installEventFilter(this);
            rgSlots[page]->addButton(button, slot);
            grid->addWidget(button, slot / 3, slot % 3);
            slotButtons[page].append(button);
            drawThumbnail(page, slot);
        }
        sl->addWidget(group);
        btnEdit[page] = new QPushButton(tr("&Изменить..."));
        btnEdit[page]->setObjectName(QStringLiteral("btnEdit%1").arg(page));
        sl->addWidget(btnEdit[page], 0, Qt::AlignRight);
        pc->addTab(sheet, pages[page]);
        connect(rgSlots[page], &QButtonGroup::idClicked, this, &TfrmRVListProp::updateButtons);
        connect(btnEdit[page], &QPushButton::clicked, this, &TfrmRVListProp::editSlot);
    }
    layout->addWidget(pc);
    auto *row = new QHBoxLayout;
    btnReset = rvfNamed(new QPushButton(tr("&Сброс")), "btnReset");
    row->addWidget(btnReset);
    row->addStretch();
    row->addWidget(rvfOkCancel(this, QStringLiteral("OK"), btnOk, btnCancel));
    layout->addLayout(row);
    connect(btnReset, &QPushButton::clicked, this, &TfrmRVListProp::resetSlot);
    connect(pc, &QTabWidget::currentChanged, this, &TfrmRVListProp::updateButtons);
    customDialog = [this](RvListStyle &style) {
        TfrmRVListCustom dialog(this);
        dialog.LoadListLevel(style);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        dialog.StoreListStyle(style);
        return true;
    };
    // At start no slot is checked, so Edit and Reset begin disabled.
    updateButtons();
}

void TfrmRVListProp::drawThumbnail(int page, int slot)
{
    const QImage image =
        RenderListThumbnail(m_gallery.styles[page][slot], ThumbnailSize.width(), ThumbnailSize.height());
    slotButtons[page][slot]->setIcon(QIcon(QPixmap::fromImage(image)));
}

int TfrmRVListProp::selectedSlot() const
{
    return rgSlots[pc->currentIndex()]->checkedId();
}

void TfrmRVListProp::selectSlot(int page, int slot)
{
    pc->setCurrentIndex(page);
    slotButtons[page][slot]->setChecked(true);
    updateButtons();
}

void TfrmRVListProp::updateButtons()
{
    const int page = pc->currentIndex();
    const int slot = selectedSlot();
    btnEdit[page]->setEnabled(slot >= 0);
    // Reset is enabled only when the chosen slot differs from its template on the same page.
    btnReset->setEnabled(slot >= 0 && m_gallery.styles[page][slot] != rvListGalleryTemplates().styles[page][slot]);
}

void TfrmRVListProp::SelectListStyle(const RvListStyle &style)
{
    const int page = ::SelectListStyle(m_gallery, style);
    // ::SelectListStyle returns the page; its last slot is redrawn and selected to show the style.
    drawThumbnail(page, RvListGallery::SlotCount - 1);
    selectSlot(page, RvListGallery::SlotCount - 1);
}

RvListStyle TfrmRVListProp::TakeChosenListStyle(const QString &name) const
{
    // If no slot is checked, slot 0 of the current page is used.
    return ::TakeChosenListStyle(m_gallery, pc->currentIndex(), qMax(0, selectedSlot()), name);
}

void TfrmRVListProp::resetSlot()
{
    const int page = pc->currentIndex();
    const int slot = selectedSlot();
    if (slot < 0)
        return;
    m_gallery.styles[page][slot] = rvListGalleryTemplates().styles[page][slot];
    // The slot is written into both m_gallery and GalleryStyles().
    GalleryStyles().styles[page][slot] = m_gallery.styles[page][slot];
    drawThumbnail(page, slot);
    updateButtons();
}

void TfrmRVListProp::editSlot()
{
    const int page = pc->currentIndex();
    const int slot = selectedSlot();
    if (slot < 0)
        return;
    RvListStyle style = m_gallery.styles[page][slot];
    if (!customDialog(style))
        return;
    // The edited style goes on the page that matches whether it has numbers, in the same slot
    // index. For example, bullet slot 3 edited into a decimal list lands in number slot 3.
    const int target = rvListHasNumbers(style) ? RvListGallery::NumberPage : RvListGallery::BulletPage;
    m_gallery.styles[target][slot] = style;
    GalleryStyles().styles[target][slot] = style;
    drawThumbnail(target, slot);
    selectSlot(target, slot);
    // A confirmed edit also closes the gallery, with the edited slot chosen.
    accept();
}

bool TfrmRVListProp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto *button = qobject_cast<QToolButton *>(watched);
        for (int page = 0; page < 2 && button; ++page)
            if (slotButtons[page].contains(button)) {
                // A double-click checks the slot and closes the dialog as accepted, with that slot
                // chosen.
                button->click();
                accept();
                return true;
            }
    }
    return TfrmQELRVBase::eventFilter(watched, event);
}
