/*
 * Turns the instance card into a preview: its constructor recolours the background and hides the
 * card's editing and navigation controls, and its default layout is only a caption on the root
 * panel.
 */
#include "cards/card/tfrminstancepreview.h"

#include "platform/controls/panel.h"

#include <QAction>
#include <QPalette>
#include <QPushButton>
#include <QToolBar>

TfrmInstancePreview::TfrmInstancePreview(QWidget *parent) : TfrmInstanceCard(parent)
{
    setObjectName(QStringLiteral("frmInstancePreview"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    setAutoFillBackground(true);
    // The host is looked up only among direct children; without one, no height is fixed.
    if (QWidget *host = findChild<QWidget *>(QStringLiteral("pRootHost"), Qt::FindDirectChildrenOnly))
        host->setFixedHeight(365);
    bService->setVisible(false);
    bStatus->setVisible(false);
    for (QAction *action : {aOk, aPrev, aNext})
        action->setVisible(false);
    for (QPushButton *button : {BitBtn1, BitBtn4, BitBtn5})
        button->setVisible(false);
}

TfrmInstancePreview::~TfrmInstancePreview()
{
    // The frame's own destructor no longer sees IsPreview: it must not check the instance in.
    ViewOnly = true;
}

void TfrmInstancePreview::BuildDefaultLayout()
{
    ClearLayout();
    DefaultLayout = true;
    pRoot->setCaption(tr("Просмотр невозможен"));
}
