/*
 * A maximizable dialog whose XML page edits text and whose data page shows that text as a table
 * through a rowset data set, a data source and a grid, with grid actions on a toolbar. EditXmlData
 * creates it, calls SetXml, runs it modally and on OK takes GetXml back. The editor's change
 * handler sets the modified and stale flags. PageChanged reloads the table through LoadData when
 * the user leaves the XML page while the table is stale, and accept checks the 8-bit encoding
 * before closing.
 */
#include "qel_common/xmldata/tfmxmldata.h"

#include "platform/core/codepage.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/xmlrowset/xmlrowset.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "qel_common/ui/commandicons.h"
#include "qel_common/codeeditor/languages/tqelxmlsynedit.h"
#include "qel_common/gridactions/view/tdxdbgridautofilter.h"
#include "qel_common/gridactions/view/tdxdbgridautoheight.h"
#include "qel_common/gridactions/view/tdxdbgridautosearch.h"
#include "qel_common/gridactions/view/tdxdbgridautowidth.h"
#include "qel_common/gridactions/view/tdxdbgridfooter.h"
#include "qel_common/gridactions/view/tdxdbgridgroups.h"
#include "qel_common/gridactions/output/tdxdbgridsave.h"
#include "qel_common/gridactions/search/tdxdbgridsearchdlg.h"
#include "qel_common/gridframe/okcancelrow.h"
#include "qel_common/gridframe/tfrmgrid.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

TfmXMLData::TfmXMLData(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmXMLData"));
    setWindowTitle(tr("Данные"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setDocumentMode(true);

    tsXML = new QWidget;
    tsXML->setObjectName(QStringLiteral("tsXML"));
    XMLEdit = new TQELXMLSynEdit(tsXML);
    XMLEdit->setObjectName(QStringLiteral("XMLEdit"));
    XMLEdit->SetRegistryPath(QStringLiteral("Software\\Tarn\\Editors"));
    XMLEdit->SetShowToolbar(true);
    XMLEdit->SetAutoCompleteTags(true);
    // SetText raises OnChange too, and the flag set by SetXml keeps a programmatic load from
    // counting as a user edit.
    XMLEdit->OnChange = [this](QObject *) {
        if (m_settingText)
            return;
        m_modified = true;
        m_stale = true;
    };
    auto *xmlLayout = new QVBoxLayout(tsXML);
    xmlLayout->setContentsMargins(0, 0, 0, 0);
    xmlLayout->addWidget(XMLEdit);
    PageControl->addTab(tsXML, QStringLiteral("XML"));

    tsData = new QWidget;
    tsData->setObjectName(QStringLiteral("tsData"));
    // Parented to the dialog rather than the data page, so Qt frees them after the destructor has
    // already deleted the grid.
    spData = new qv::data::XmlRowsetDataSet(this);
    spData->setObjectName(QStringLiteral("spData"));
    dsData = new qv::data::DataSource(this);
    dsData->setObjectName(QStringLiteral("dsData"));
    dsData->setDataSet(spData);
    Grid = new qv::grid::DBGrid(tsData);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setDataSource(dsData);
    using O = qv::grid::TreeListOption;
    Grid->setOptions(O::AutoSort | O::CanNavigation | O::LoadAllRecords | O::ColumnMoving | O::Indicator);

    DataToolBar = new QToolBar(tsData);
    DataToolBar->setObjectName(QStringLiteral("DataToolBar"));
    DataToolBar->setIconSize(QSize(24, 24));
    // Ties each action to the grid and puts it on the toolbar; an empty icon leaves the action's
    // own icon in place.
    auto bind = [this](TdxDBControlAction *action, const char *name, const QIcon &icon = QIcon()) {
        action->setObjectName(QString::fromLatin1(name));
        action->SetControl(Grid);
        if (!icon.isNull())
            action->setIcon(icon);
        DataToolBar->addAction(action);
        return action;
    };
    bind(new TdxDBGridSearchDlg(this), "aSearch", CommandIcon(QStringLiteral("edit-find")));
    DataToolBar->addSeparator();
    const QColor blue(0x1E, 0x5A, 0xA8), grey(0x40, 0x40, 0x40);
    bind(new TdxDBGridGroups(this), "aGroups", GridCommandIcon(QStringLiteral("▤"), blue));
    bind(new TdxDBGridAutoSearch(this), "aAutoSearch", CommandIcon(QStringLiteral("edit-find")));
    bind(new TdxDBGridAutoFilter(this), "aAutoFilter", CommandIcon(QStringLiteral("view-filter")));
    DataToolBar->addSeparator();
    auto *footer = static_cast<TdxDBGridFooter *>(bind(new TdxDBGridFooter(this), "aFooter", GridCommandIcon(QStringLiteral("Σ"), blue)));
    footer->setCanLoadAllRecords(true);
    DataToolBar->addSeparator();
    bind(new TdxDBGridAutoHeight(this), "aAutoHeight", GridCommandIcon(QStringLiteral("↕"), grey));
    bind(new TdxDBGridAutoWidth(this), "aAutoWidth", GridCommandIcon(QStringLiteral("↔"), grey));
    DataToolBar->addSeparator();
    // As in the other windows: the selected rows, or the focused one.
    auto *save = static_cast<TdxDBGridSave *>(bind(new TdxDBGridSave(this), "aSave", CommandIcon(QStringLiteral("document-save"))));
    save->setSaveAll(false);
    // With this context a shortcut acts only while focus is in the toolbar or its children, not,
    // for example, in the XML editor.
    for (QAction *a : DataToolBar->actions())
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    auto *dataLayout = new QVBoxLayout(tsData);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    dataLayout->setSpacing(0);
    dataLayout->addWidget(DataToolBar);
    dataLayout->addWidget(Grid, 1);
    PageControl->addTab(tsData, tr("Данные"));
    connect(PageControl, &QTabWidget::currentChanged, this, &TfmXMLData::PageChanged);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PageControl, 1);
    layout->addLayout(CreateOkCancelRow(this, btnOK, btnCancel));

    resize(900, 600);
    // The resize sets the size the window takes when it is restored from maximized.
    setWindowState(Qt::WindowMaximized);
}

TfmXMLData::~TfmXMLData()
{
    // The grid goes before the data source and data set it reads.
    delete Grid;
    // Deleting the grid removes it from its parent's children, so Qt's later teardown of the data
    // page does not free it again.
    Grid = nullptr;
}

void TfmXMLData::SetXml(const QByteArray &xml, bool utf8)
{
    // Stored before the text so that GetXml encodes with the same choice that decodes here.
    m_utf8 = utf8;
    m_settingText = true;
    XMLEdit->SetText(utf8 ? QString::fromUtf8(xml) : qv::fromCp1251(xml));
    m_settingText = false;
    m_modified = false;
    // New text has not been read into the table yet, so the next departure from the XML page
    // reloads it.
    m_stale = true;
}

QByteArray TfmXMLData::GetXml() const
{
    const QString text = XMLEdit->GetText();
    return m_utf8 ? text.toUtf8() : qv::toCp1251(text);
}

void TfmXMLData::PageChanged(int index)
{
    // currentChanged reports only the new index, so the previous page is remembered here; m_page
    // starts at 0, the XML tab, which is added first. Going from 0 to 1 while stale loads the
    // table; going from 1 back to 0 does not.
    const int previous = m_page;
    m_page = index;
    if (previous == PageControl->indexOf(tsXML) && index != previous && m_stale)
        LoadData();
}

void TfmXMLData::LoadData()
{
    GuardedCall([this] {
        THourglass hourglass;
        Grid->beginUpdate();
        // Ends the grid update on every exit, including an exception that GuardedCall catches, so
        // the grid is not left frozen.
        struct EndUpdate {
            qv::grid::DBGrid *grid;
            ~EndUpdate() { grid->endUpdate(); }
        } endUpdate{Grid};
        // The old rows and columns are dropped before the new text is opened, so a failed open
        // leaves the table empty.
        spData->close();
        Grid->clearColumns();
        // Read from the editor's text in memory: the user's data is never written to a file.
        spData->setXml(XMLEdit->GetText());
        spData->open();
        Grid->createDefaultColumns();
        // Cleared only after a successful open; a thrown error skips this line.
        m_stale = false;
    });
}

void TfmXMLData::accept()
{
    // Only a user edit of writable 8-bit text is checked: UTF-8 text encodes without loss, and
    // unchanged or read-only text is never passed to GetXml by EditXmlData.
    if (m_modified && !XMLEdit->GetReadOnly() && !m_utf8 && !qv::fitsCp1251(XMLEdit->GetText())) {
        ShowWarning(tr("Текст содержит символы, которых нет в кодировке Windows-1251. "
                       "Замените их или отмените изменения."));
        return;
    }
    QDialog::accept();
}

bool EditXmlData(QByteArray &xml, const QString &caption, bool readOnly, bool utf8)
{
    // Made without a parent and freed when the function returns, after the result has been copied
    // out.
    auto form = std::make_unique<TfmXMLData>();
    if (!caption.isEmpty())
        form->setWindowTitle(caption);
    form->XMLEdit->SetReadOnly(readOnly);
    form->SetXml(xml, utf8);
    if (form->exec() != QDialog::Accepted)
        return false;
    // An unmodified text is not re-encoded, so the caller's bytes stay exactly as they were.
    if (form->Modified() && !readOnly)
        xml = form->GetXml();
    return true;
}
