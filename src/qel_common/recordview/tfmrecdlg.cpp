/*
 * Builds the record card dialog: a toolbar with ten actions, a scroll area whose content widget
 * the constructor leaves empty, and a bottom panel with OK. SetControl must be called before the
 * actions can work. It binds the four navigation actions to the control and the six data-set
 * actions to the control's data source. OK posts a pending edit and closes the card only when the
 * post completes, and done() cancels the data set's Edit or Insert state on any other kind of
 * close.
 */
#include "qel_common/recordview/tfmrecdlg.h"

#include "platform/data/datasets/dataset.h"
#include "platform/grid/dbgrid/dbtreelistcontrol.h"
#include "qel_common/datasetactions/tadodeletedataset.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/datasetactions/tcanceldataset.h"
#include "qel_common/datasetactions/teditdataset.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolfirst.h"
#include "qel_common/gridactions/navigation/tdxdbcontrollast.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolnext.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolprev.h"
#include "qel_common/ui/guardedcall.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

using qv::data::DataSetState;

namespace {

// A small picture of a sign, for the toolbar buttons of the data-set actions.
QIcon recCardGlyph(const QString &glyph)
{
    // The pixmap has the 16×16 toolbar icon size set in the constructor and a transparent
    // background, so only the sign shows on the button.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    // The pen takes the application palette's ButtonText colour at the moment the icon is drawn,
    // so the sign matches the button text of the current palette.
    painter.setPen(QApplication::palette().color(QPalette::ButtonText));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

} // namespace

TfmRecDlg::TfmRecDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Карточка"));
    setObjectName(QStringLiteral("fmRecDlg"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pBar = new QToolBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setIconSize(QSize(16, 16));
    aFirst = new TdxDBControlFirst(this);
    aFirst->setToolTip(tr("Первая"));
    aPrev = new TdxDBControlPrev(this);
    aPrev->setToolTip(tr("Предыдущая"));
    aNext = new TdxDBControlNext(this);
    aNext->setToolTip(tr("Следующая"));
    aLast = new TdxDBControlLast(this);
    aLast->setToolTip(tr("Последняя"));
    aInsert = new TADOInsertDataset(this);
    aInsert->setAppend(false);
    aInsert->setText(tr("Добавить"));
    aInsert->setToolTip(tr("Добавить"));
    aDelete = new TADODeleteDataset(this);
    aDelete->setText(tr("Удалить"));
    aDelete->setToolTip(tr("Удалить"));
    aEdit = new TEditDataSet(this);
    aEdit->setText(tr("Изменить"));
    aEdit->setToolTip(tr("Изменить"));
    aPost = new TPostDataSet(this);
    aPost->setShowQuestion(false);
    aPost->setText(tr("Сохранить изменения"));
    aPost->setToolTip(tr("Сохранить изменения"));
    aCancel = new TCancelDataSet(this);
    aCancel->setText(tr("Отменить изменения"));
    aCancel->setToolTip(tr("Отменить изменения"));
    aRefresh = new TRefreshDataSet(this);
    aRefresh->setText(tr("Обновить"));
    aRefresh->setToolTip(tr("Обновить"));
    // Navigation uses the style's standard media icons, while the data-set actions get drawn
    // signs.
    const QStyle *st = style();
    aFirst->setIcon(st->standardIcon(QStyle::SP_MediaSkipBackward));
    aPrev->setIcon(st->standardIcon(QStyle::SP_MediaSeekBackward));
    aNext->setIcon(st->standardIcon(QStyle::SP_MediaSeekForward));
    aLast->setIcon(st->standardIcon(QStyle::SP_MediaSkipForward));
    aInsert->setIcon(recCardGlyph(QStringLiteral("+")));
    aDelete->setIcon(recCardGlyph(QStringLiteral("−")));
    aEdit->setIcon(recCardGlyph(QStringLiteral("✎")));
    aPost->setIcon(recCardGlyph(QStringLiteral("✓")));
    aCancel->setIcon(recCardGlyph(QStringLiteral("✕")));
    aRefresh->setIcon(recCardGlyph(QStringLiteral("↻")));
    pBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // This order, then the separator, then the data-set actions, is the same order RecordActions
    // returns.
    pBar->addActions({aFirst, aPrev, aNext, aLast});
    pBar->addSeparator();
    pBar->addActions({aInsert, aDelete, aEdit, aPost, aCancel, aRefresh});
    layout->addWidget(pBar);

    pControls = new QScrollArea(this);
    pControls->setObjectName(QStringLiteral("pControls"));
    pControls->setFrameShape(QFrame::NoFrame);
    // The content widget has no parent until setWidget, which gives the scroll area ownership of
    // it.
    pContent = new QWidget;
    pControls->setWidget(pContent);
    // A stretch factor of 1 gives all spare height to the scroll area, so the toolbar and the
    // bottom panel keep their natural heights.
    layout->addWidget(pControls, 1);

    pBottom = new QWidget(this);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    auto *bottom = new QHBoxLayout(pBottom);
    bottom->setContentsMargins(4, 4, 4, 4);
    bottom->addStretch(1);
    btnOk = new QPushButton(tr("OK"), pBottom);
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    bottom->addWidget(btnOk);
    // Fixing the height from the size hint stops the bottom panel from growing when the dialog is
    // resized.
    pBottom->setFixedHeight(pBottom->sizeHint().height());
    layout->addWidget(pBottom);
    // OK does not call accept directly; it goes through okClicked, which must post first.
    connect(btnOk, &QPushButton::clicked, this, &TfmRecDlg::okClicked);
}

TfmRecDlg::~TfmRecDlg() = default;

QList<QAction *> TfmRecDlg::RecordActions() const
{
    return {aFirst, aPrev, aNext, aLast, aInsert, aDelete, aEdit, aPost, aCancel, aRefresh};
}

void TfmRecDlg::SetControl(qv::grid::DBTreeListControl *control)
{
    // m_control is a QPointer, so Control() and dataSet() return nullptr once the control is
    // destroyed, and not a dangling pointer.
    m_control = control;
    for (TdxDBControlAction *a : {static_cast<TdxDBControlAction *>(aFirst), static_cast<TdxDBControlAction *>(aPrev),
                                  static_cast<TdxDBControlAction *>(aNext), static_cast<TdxDBControlAction *>(aLast)})
        a->SetControl(control);
    for (TDataSetAction *a : {static_cast<TDataSetAction *>(aInsert), static_cast<TDataSetAction *>(aDelete),
                              static_cast<TDataSetAction *>(aEdit), static_cast<TDataSetAction *>(aPost),
                              static_cast<TDataSetAction *>(aCancel), static_cast<TDataSetAction *>(aRefresh)})
        a->setDataSource(control ? control->dataSource() : nullptr);
}

qv::grid::DBTreeListControl *TfmRecDlg::Control() const
{
    return m_control.data();
}

qv::data::DataSet *TfmRecDlg::dataSet() const
{
    return m_control ? m_control->dataSet() : nullptr;
}

void TfmRecDlg::okClicked()
{
    // The editor with the focus hands its value over first, so the post sees it.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // Update refreshes the action's visible and enabled state first, because it may be stale when
    // OK is pressed.
    aPost->Update();
    // Starts as true, so when there is nothing to post (the action is hidden or disabled) OK
    // accepts at once.
    bool posted = true;
    if (aPost->isVisible() && aPost->isEnabled()) {
        posted = false;
        // posted becomes true only after Execute returns, so a post that does not complete leaves
        // the card open for correction.
        GuardedCall([&] {
            aPost->Execute();
            posted = true;
        });
    }
    if (posted)
        accept();
}

// accept, reject, Esc and the title-bar close all end in QDialog::done, so this one override
// covers every way the card closes.
void TfmRecDlg::done(int result)
{
    // Closing without OK (Esc, the title-bar button) drops the edit left pending, so that the grid does
    // not post later what the user cancelled here.
    if (result != QDialog::Accepted) {
        qv::data::DataSet *ds = dataSet();
        // Only the Edit and Insert states have an edit to drop; in any other state nothing is
        // cancelled.
        if (ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert))
            GuardedCall([&] { ds->cancel(); });
    }
    // The base implementation still has to run to hide the dialog and set its result.
    QDialog::done(result);
}
