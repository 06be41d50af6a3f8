/*
 * Builds the static page editor. It has one data set "md" (tag 11) with a string id, a title and a
 * body. A single grid level shows only the title, one detail page edits the title and text, and
 * the rows load along with the top level.
 */
#include "cards/moderation/zrpagetree.h"

#include "cards/moderation/zrxmlrpcframeparts.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"

using qv::data::FieldType;

TfrmZRPageTree::TfrmZRPageTree(QWidget *parent) : TfrmZRXMLBaseTree(parent)
{
    XmlRpcSetupDataSet(md, QStringLiteral("md"), 11);
    XmlRpcAddField(md, QStringLiteral("id"), FieldType::String, 8000, QString(), false, false);
    XmlRpcAddField(md, QStringLiteral("title"), FieldType::String, 8000, tr("Название"));
    XmlRpcAddField(md, QStringLiteral("body"), FieldType::String, 8000, tr("Содержание"));
    qv::grid::DBGrid *view = AddLevel(&md);
    // The generated columns are cleared so the grid shows the title alone, 480 wide.
    view->clearColumns();
    view->createColumn(QStringLiteral("title"))->setWidth(480);
    auto *page = new QWidget;
    TZRXmlRpcPageBuilder b(page, DataSourceOf(&md));
    b.Edit(tr("Название"), QStringLiteral("title"));
    b.Memo(tr("Текст"), QStringLiteral("body"));
    AddPage(11, page, tr("Страница"));
    Init();
}

TfrmZRPageTree::~TfrmZRPageTree() = default;

void TfrmZRPageTree::LoadTopLevel()
{
    TfrmZRXMLBaseTree::LoadTopLevel();
    // The base top level is loaded first, then the page rows, with an empty reference and 0.
    LoadRows(&md, QString(), 0);
}
