/*
 * Provides the vocabulary editor. A frame shows the given data set as a single editable title
 * column with a row for new items, and a modal dialog wraps that frame with OK and Cancel. The
 * frame's detail page uses the data set's own tag and is made active straight away.
 */
#include "cards/moderation/zrvoctree.h"

#include "cards/moderation/zrxmlrpcframeparts.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/dbgrid/gridlevels.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

TfrmVocTree::TfrmVocTree(TArrayDataSet *dataSet, QWidget *parent) : TfrmZRXMLBaseTree(parent), m_dataSet(dataSet)
{
    qv::grid::DBGrid *view = AddLevel(dataSet);
    view->clearColumns();
    view->createColumn(QStringLiteral("title"))->setWidth(380);
    view->setOption(qv::grid::TreeListOption::Editing, true);
    view->setOption(qv::grid::TreeListOption::CanInsert, true);
    view->setShowNewItemRow(true);
    auto *page = new QWidget;
    TZRXmlRpcPageBuilder b(page, DataSourceOf(dataSet));
    b.Edit(tr("Название"), QStringLiteral("title"));
    AddPage(XmlRpcDataSetTag(dataSet), page, tr("Название"));
    SetActivePage(XmlRpcDataSetTag(dataSet));
    UpdateActions();
    resize(460, 360);
}

// Returns true only when the dialog is accepted. The frame is a child of the dialog, so it is
// destroyed with the dialog when the function returns. The dialog is sized from the frame's 460 by
// 360, plus room for the buttons, and centred on the primary screen when there is one.
bool EditVocabulary(TArrayDataSet *dataSet, const QString &caption, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("VocabularyEditor"));
    dialog.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dialog);
    auto *frame = new TfrmVocTree(dataSet, &dialog);
    layout->addWidget(frame);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(frame->size() + QSize(20, buttons->sizeHint().height() + 30));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    const bool ok = dialog.exec() == QDialog::Accepted;
    // An edit left open is kept (posted) with OK and dropped otherwise.
    if (dataSet->active() && (dataSet->state() == qv::data::DataSetState::Edit ||
                              dataSet->state() == qv::data::DataSetState::Insert)) {
        if (ok)
            dataSet->post();
        else
            dataSet->cancel();
    }
    return ok;
}
