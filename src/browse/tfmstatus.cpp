/*
 * A tool window that watches the service on three tabs. The first shows the latest lines of
 * vw_SRV_MessageLog, read again by Timer2. The second has two trees of counts for instances, disk
 * files and sites, and a list of the files behind a chosen leaf. The third shows the message
 * archive for a chosen period as HTML, which can be copied or saved. The polling interval and the
 * message limit are edited in place: a click on a label shows its spin box, Enter or leaving the
 * box accepts, and Escape restores. ApplySetting turns the value into Timer2's interval or
 * MessageLimit, and accepted values, together with the archive's period and error code, are stored
 * under RegistryKey. Closing only hides the window and reports the close through OnClose.
 */
#include "browse/tfmstatus.h"

#include "platform/core/exception.h"
#include "platform/core/filereplacement.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/main/shelltexts.h"
#include "shell/main/tapplication.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainform.h"
#include "shell/ui/tregistryinifile.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The copy key of a tree's view: taken from the shortcuts and handled by the given routine.
class StatTreeCopyKey : public QObject {
public:
    StatTreeCopyKey(QObject *parent, std::function<void()> copy) : QObject(parent), m_copy(std::move(copy)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Accepting ShortcutOverride makes Qt deliver the key to the view as a KeyPress instead of
        // firing a window's shortcut. The copy itself runs only on the KeyPress, so one keystroke
        // copies once.
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::Copy)) {
                key->accept();
                if (event->type() == QEvent::KeyPress)
                    m_copy();
                return true;
            }
        }
        // Every other event goes on to the view unchanged.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_copy;
};

// The two settings of the monitor, by index.
struct StatusSettingInfo {
    const char *caption;
    const char *format;
    const char *valueName;
};
// Index 0 is the polling interval and index 1 the message limit. The caption and format are marked
// for translation and translated when they are used, and valueName names the value in the
// registry. For example, an interval of 5 gives "Интервал: 5 сек.".
const StatusSettingInfo StatusSettingTable[2] = {
    {QT_TRANSLATE_NOOP("TfmStatus", "Интервал:"), QT_TRANSLATE_NOOP("TfmStatus", "%1 сек."), "Value1"},
    {QT_TRANSLATE_NOOP("TfmStatus", "Макс. кол-во сообщений:"), QT_TRANSLATE_NOOP("TfmStatus", "%1 строк"), "Value2"},
};

// The "Status" section holds the two settings, and the "MsgArchive" section holds the archive's
// period and error code.
const char *const StatusSection = "Status";
const char *const ArchiveSection = "MsgArchive";

// Image numbers of the main image list.
constexpr int ImageObjects = 84;
constexpr int ImageRow = 109;
constexpr int ImageDiskFiles = 43;
constexpr int ImageFileLeaf = 108;
constexpr int ImageSites = 1;

// Runs a handler of the window; a failure goes to the application's exception handler.
template <typename F> void statusHandled(F &&f)
{
    // Only std::exception is caught; anything else goes on to the caller.
    try {
        f();
    } catch (const std::exception &e) {
        TApplication::HandleException(e);
    }
}

// Ends a tree's update also when its filling fails.
struct StatusTreeUpdate {
    qv::grid::TreeList *tree;
    // Clearing the nodes here makes each fill start from an empty tree, and the destructor ends
    // the update even when a query throws partway through.
    explicit StatusTreeUpdate(qv::grid::TreeList *t) : tree(t)
    {
        tree->beginUpdate();
        tree->clearNodes();
    }
    ~StatusTreeUpdate() { tree->endUpdate(); }
};

qv::grid::TreeListNode *statusNode(qv::grid::TreeListNode *node, const QString &text, int image)
{
    // The same image is used for the selected state, so a node's picture does not change when it
    // is selected.
    node->setValue(0, text);
    node->setImageIndex(image);
    node->setSelectedIndex(image);
    return node;
}

QToolButton *statusButton(const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

QString TfmStatus::RegistryKey()
{
    return ShellText::RegistryRoot() + QStringLiteral("Application\\Layout\\Services");
}

TfmStatus::TfmStatus(qv::data::Connection &connection, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_connection(connection)
{
    setObjectName(QStringLiteral("fmStatus"));
    setWindowTitle(tr("Статус"));
    resize(886, 433);

    auto makeQuery = [this](const QString &name, const QStringList &sql) {
        auto *q = new qv::data::Query(this);
        q->setObjectName(name);
        q->setConnection(&m_connection);
        q->setSql(sql);
        return q;
    };
    spMessages = makeQuery(QStringLiteral("spMessages"), {});
    // spMessages gets its SQL only in Timer2Timer, where it depends on MessageLimit.
    spMessages->setParamCheck(false);
    spObject = makeQuery(QStringLiteral("spObject"),
                         {QStringLiteral("SELECT * FROM vw_SRV_AggrInstanceStatus"), QStringLiteral("ORDER BY InstanceStatus")});
    spFile = makeQuery(QStringLiteral("spFile"),
                       {QStringLiteral("SELECT * FROM vw_SRV_AggrPageStatus"), QStringLiteral("ORDER BY InstanceStatus")});
    spSite = makeQuery(QStringLiteral("spSite"),
                       {QStringLiteral("SELECT * FROM vw_SRV_AggrSiteFiles"), QStringLiteral("ORDER BY SiteAlias")});
    spDet = makeQuery(QStringLiteral("spDet"),
                      {QStringLiteral("SELECT IdItem, IdBase, URL, Priority FROM"),
                       QStringLiteral("vw_PG_FileStatus WHERE Type = :IdType AND GeneratorStatus = :Status")});
    spDet->parameters().paramByName(u"IdType")->setDataType(qv::data::FieldType::Integer);
    spDet->parameters().paramByName(u"Status")->setDataType(qv::data::FieldType::Integer);
    // When Code is null, coalesce(:Code, ErrorCode, -1) gives back the row's own code, or -1, so
    // every row in the period matches. With Code 5, only rows whose ErrorCode is 5 match.
    spArc = makeQuery(QStringLiteral("spArc"),
                      {QStringLiteral("SELECT CDate, MessageString, ErrorCode FROM vw_SRV_MessageLog WHERE CDate between "
                                      ":beg_date and :end_date and COALESCE(ErrorCode, -1) = coalesce(:Code, ErrorCode, -1)"),
                       QStringLiteral("ORDER BY CDate")});
    spArc->parameters().paramByName(u"beg_date")->setDataType(qv::data::FieldType::DateTime);
    spArc->parameters().paramByName(u"end_date")->setDataType(qv::data::FieldType::DateTime);
    spArc->parameters().paramByName(u"Code")->setDataType(qv::data::FieldType::Integer);
    m_dsMessages = new qv::data::DataSource(this, spMessages);
    m_dsDet = new qv::data::DataSource(this, spDet);

    Timer2 = new QTimer(this);
    // 5000 ms matches SpinEdit1's starting value of 5 seconds; the stored settings below replace
    // it.
    Timer2->setInterval(5000);
    connect(Timer2, &QTimer::timeout, this, &TfmStatus::Timer2Timer);

    const QList<QIcon> icons = ProgramImages().Icons();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);

    // Page "Статус службы".
    auto *statusPage = new QWidget;
    auto *statusLayout = new QVBoxLayout(statusPage);
    auto *top = new QHBoxLayout;
    BtnPause = statusButton(tr("Пауза"), QString(), statusPage);
    BtnPause->setCheckable(true);
    connect(BtnPause, &QToolButton::clicked, this, [this] { BtnPauseClick(); });
    top->addWidget(BtnPause);
    // The label is drawn like a link: underlined, in the highlight colour, with a pointing cursor.
    // Its spin box stays hidden until the label is clicked. Both go through eventFilter.
    auto makeSetting = [&](int index, QLabel *&label, QSpinBox *&edit, int maximum, int value) {
        label = new QLabel(tr(StatusSettingTable[index].caption), statusPage);
        QFont f = label->font();
        f.setUnderline(true);
        label->setFont(f);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, p.color(QPalette::Highlight));
        label->setPalette(p);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        edit = new QSpinBox(statusPage);
        edit->setRange(0, maximum);
        edit->setValue(value);
        edit->hide();
        edit->installEventFilter(this);
        top->addWidget(label);
        top->addWidget(edit);
    };
    // The interval runs from 0 to 300 seconds and the limit from 0 to 10000 lines; 0 switches
    // polling off or removes the limit.
    makeSetting(0, lbTime, SpinEdit1, 300, 5);
    makeSetting(1, lbMax, SpinEdit3, 10000, 100);
    top->addStretch();
    statusLayout->addLayout(top);
    dxDBGrid1 = new qv::grid::DBGrid(statusPage);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setOption(qv::grid::TreeListOption::Editing, false);
    dxDBGrid1->setOption(qv::grid::TreeListOption::RowAutoHeight, true);
    dxDBGrid1->setOption(qv::grid::TreeListOption::RowSelect, true);
    dxDBGrid1->setShowHeader(false);
    dxDBGrid1->setDataSource(m_dsMessages);
    dxDBGrid1->createColumn(QStringLiteral("CDate"))->setWidth(80);
    dxDBGrid1->createColumn(QStringLiteral("MessageString"))->setWidth(400);
    dxDBGrid1->OnCustomDrawCell = [](qv::grid::TreeListControl *, const QModelIndex &, qv::grid::GridColumn *column,
                                     QStyleOptionViewItem &option) {
        // Only the message cell is restyled. The colour is set for both normal and highlighted
        // text, so a selected line keeps its colour.
        if (!column || column->fieldName().compare(QLatin1String("MessageString"), Qt::CaseInsensitive) != 0)
            return;
        bool bold = false;
        QColor colour;
        if (MessageStyle(option.text, bold, colour)) {
            option.palette.setColor(QPalette::Text, colour);
            option.palette.setColor(QPalette::HighlightedText, colour);
        }
        if (bold) {
            // The mark makes the message bold; the cell shows the words without it.
            option.font.setBold(true);
            option.text.remove(QLatin1String("<B>"));
            option.text.remove(QLatin1String("</B>"));
        }
    };
    statusLayout->addWidget(dxDBGrid1);
    PageControl1->addTab(statusPage, tr("Статус службы"));

    // Page "Статистика".
    m_statPage = new QWidget;
    auto *statLayout = new QVBoxLayout(m_statPage);
    auto *statTop = new QHBoxLayout;
    BitBtn1 = statusButton(tr("Обновить"), QString(), m_statPage);
    connect(BitBtn1, &QToolButton::clicked, this, [this] { statusHandled([this] { BitBtn1Click(); }); });
    statTop->addWidget(BitBtn1);
    statTop->addStretch();
    statLayout->addLayout(statTop);
    auto *statSplitter = new QSplitter(m_statPage);
    GroupBox1 = new QGroupBox(tr(" Генерация "), statSplitter);
    auto *g1 = new QVBoxLayout(GroupBox1);
    Splitter2 = new QSplitter(GroupBox1);
    g1->addWidget(Splitter2);
    auto drawTree = [](qv::grid::TreeListControl *control, const QModelIndex &node, qv::grid::GridColumn *,
                       QStyleOptionViewItem &option) {
        // Only top-level nodes are drawn differently: bold, and in the highlight colour while they
        // are neither selected nor focused.
        if (control->parentNode(node).isValid())
            return;
        option.font.setBold(true);
        if (!(option.state & (QStyle::State_Selected | QStyle::State_HasFocus)))
            option.palette.setColor(QPalette::Text, option.palette.color(QPalette::Highlight));
    };
    auto makeTree = [&](QWidget *parent, const QList<QPair<QString, int>> &columns) {
        auto *tree = new qv::grid::TreeList(parent);
        tree->setImages(icons);
        tree->setOption(qv::grid::TreeListOption::Editing, false);
        tree->setOption(qv::grid::TreeListOption::RowSelect, true);
        for (int i = 0; i < columns.size(); ++i) {
            qv::grid::GridColumn *c = tree->createColumn();
            c->setCaption(columns.at(i).first);
            c->setWidth(columns.at(i).second);
            // Every column after the first holds a count and is aligned right.
            if (i > 0)
                c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        tree->OnCustomDrawCell = drawTree;
        return tree;
    };
    StatTree = makeTree(Splitter2, {{tr("Состояние"), 232}, {tr("Кол-во"), 67}});
    StatTree->setObjectName(QStringLiteral("StatTree"));
    StatTree->setOption(qv::grid::TreeListOption::AutoSort, true);
    StatTree->setHotTrack(true);
    // Ctrl+C copies the selected rows, one line each with the cells separated by tabs; the tree claims the
    // key before any window's shortcut of it (and before the view's copy of the current cell alone).
    StatTree->view()->installEventFilter(new StatTreeCopyKey(StatTree, [this] { CopyStatSelection(); }));
    // Moving the focus in the tree decides whether the file list is shown, and what it reads.
    connect(StatTree, &qv::grid::TreeListControl::focusedNodeChanged, this,
            [this] { statusHandled([this] { StatTreeChangeNode(); }); });
    DetGrid = new qv::grid::DBGrid(Splitter2);
    DetGrid->setObjectName(QStringLiteral("DetGrid"));
    DetGrid->setOption(qv::grid::TreeListOption::Editing, false);
    // The file list loads all its records and uses IdItem as its row key.
    DetGrid->setOption(qv::grid::TreeListOption::LoadAllRecords, true);
    DetGrid->setKeyField(QStringLiteral("IdItem"));
    DetGrid->setDataSource(m_dsDet);
    const QList<QPair<QString, QString>> detColumns = {{QStringLiteral("IdItem"), tr("Код")},
                                                       {QStringLiteral("IdBase"), tr("Шаблон")},
                                                       {QStringLiteral("URL"), tr("Адрес")},
                                                       {QStringLiteral("Priority"), tr("Приоритет")}};
    for (const auto &c : detColumns)
        DetGrid->createColumn(c.first)->setCaption(c.second);
    // The list stays hidden until a file leaf is focused.
    DetGrid->hide();
    // The tree keeps room for both of its columns; the list of files takes the rest.
    StatTree->setMinimumWidth(320);
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    GroupBox2 = new QGroupBox(tr(" Репликация "), statSplitter);
    auto *g2 = new QVBoxLayout(GroupBox2);
    SiteTree = makeTree(GroupBox2, {{tr("Псевдоним"), 188}, {tr("Выгружено"), 64}, {tr("К удалению"), 69}, {tr("К выгрузке"), 65}});
    SiteTree->setObjectName(QStringLiteral("SiteTree"));
    g2->addWidget(SiteTree);
    statLayout->addWidget(statSplitter);
    PageControl1->addTab(m_statPage, tr("Статистика"));

    // Page "Архив сообщений".
    auto *arcPage = new QWidget;
    auto *arcLayout = new QVBoxLayout(arcPage);
    auto *arcTop = new QHBoxLayout;
    auto *period = new QGroupBox(tr(" Период "), arcPage);
    auto *periodLayout = new QHBoxLayout(period);
    bDate = new QDateEdit(period);
    bTime = new QTimeEdit(period);
    eDate = new QDateEdit(period);
    eTime = new QTimeEdit(period);
    for (QDateEdit *d : {bDate, eDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    for (QTimeEdit *t : {bTime, eTime})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    periodLayout->addWidget(new QLabel(tr("с"), period));
    periodLayout->addWidget(bDate);
    periodLayout->addWidget(bTime);
    periodLayout->addWidget(new QLabel(tr("по"), period));
    periodLayout->addWidget(eDate);
    periodLayout->addWidget(eTime);
    arcTop->addWidget(period);
    auto *codeBox = new QGroupBox(arcPage);
    auto *codeLayout = new QHBoxLayout(codeBox);
    cbError = new QCheckBox(tr("Ошибки"), codeBox);
    lbError = new QLabel(tr("Код"), codeBox);
    upError = new QSpinBox(codeBox);
    // Codes run from 0 to 255, and a stored code above that is cut down to 255 when it is loaded.
    upError->setRange(0, 255);
    upError->setValue(0);
    connect(cbError, &QCheckBox::clicked, this, [this] { cbErrorClick(); });
    codeLayout->addWidget(cbError);
    codeLayout->addWidget(lbError);
    codeLayout->addWidget(upError);
    arcTop->addWidget(codeBox);
    BtnRefresh = statusButton(tr("Обновить"), tr("Обновить"), arcPage);
    connect(BtnRefresh, &QToolButton::clicked, this, [this] { statusHandled([this] { BtnRefreshClick(); }); });
    arcTop->addWidget(BtnRefresh);
    arcTop->addStretch();
    arcCopy = statusButton(tr("Копировать"), tr("Копировать"), arcPage);
    arcSave = statusButton(tr("Сохранить"), tr("Сохранить текст в файл"), arcPage);
    arcCopy->setEnabled(false);
    arcSave->setEnabled(false);
    connect(arcCopy, &QToolButton::clicked, this, [this] { arcCopyClick(); });
    connect(arcSave, &QToolButton::clicked, this, [this] { statusHandled([this] { arcSaveClick(); }); });
    arcTop->addWidget(arcCopy);
    arcTop->addWidget(arcSave);
    arcLayout->addLayout(arcTop);
    ArcMsg = new QTextBrowser(arcPage);
    ArcMsg->setOpenLinks(false);
    ArcMsg->document()->setDefaultFont(QFont(QStringLiteral("Tahoma"), 10));
    arcLayout->addWidget(ArcMsg);
    // Enter in any period field or in the code field runs the archive query, through eventFilter.
    for (QWidget *w : std::initializer_list<QWidget *>{bDate, bTime, eDate, eTime, upError})
        w->installEventFilter(this);
    PageControl1->addTab(arcPage, tr("Архив сообщений"));
    PageControl1->setCurrentIndex(0);

    // The stored settings.
    TRegistryIniFile ini(RegistryKey());
    const QDate today = QDate::currentDate();
    const QTime now = QTime::currentTime();
    // By default the period runs from yesterday at the current time to today at the current time,
    // which is the last 24 hours.
    bDate->setDate(ini.ReadDate(ArchiveSection, QStringLiteral("StartDate"), today.addDays(-1)));
    bTime->setTime(ini.ReadTime(ArchiveSection, QStringLiteral("StartTime"), now));
    eDate->setDate(ini.ReadDate(ArchiveSection, QStringLiteral("EndDate"), today));
    eTime->setTime(ini.ReadTime(ArchiveSection, QStringLiteral("EndTime"), now));
    // A stored -1 means no code filter, and any code of 0 or more ticks "Ошибки".
    const int code = ini.ReadInteger(ArchiveSection, QStringLiteral("ErrorCode"), -1);
    if (code >= 0) {
        upError->setValue(qMin(code, 255));
        cbError->setChecked(true);
    }
    lbError->setEnabled(cbError->isChecked());
    upError->setEnabled(cbError->isChecked());

    for (int i = 0; i < 2; ++i) {
        // Timer2 already has a non-zero interval here, so ApplySetting never starts polling at
        // this point: the first read comes from the check below, and only when the interval is not
        // 0.
        LoadSetting(i);
        ApplySetting(i, settingEdit(i)->value());
    }
    if (Timer2->interval() != 0)
        Timer2Timer();
    // The statistics are read once here; a failure goes to the exception handler and the window is
    // still built.
    statusHandled([this] { FillStatistics(); });
}

TfmStatus::~TfmStatus()
{
    // The trees clear their nodes when they go, which moves their focus: nothing of this window may hear it.
    disconnect(StatTree, nullptr, this, nullptr);
    disconnect(SiteTree, nullptr, this, nullptr);
}

QSpinBox *TfmStatus::settingEdit(int Index) const
{
    // Index 0 is the interval, and any other index is the message limit.
    return Index == 0 ? SpinEdit1 : SpinEdit3;
}

QLabel *TfmStatus::settingLabel(int Index) const
{
    return Index == 0 ? lbTime : lbMax;
}

void TfmStatus::LoadSetting(int Index)
{
    QSpinBox *edit = settingEdit(Index);
    const TRegistryIniFile ini(RegistryKey());
    // The spin box's current value is the default when the registry has no value.
    edit->setValue(ini.ReadInteger(StatusSection, QString::fromLatin1(StatusSettingTable[Index].valueName), edit->value()));
}

void TfmStatus::ApplySetting(int Index, int Value)
{
    // The old interval shows whether polling is being switched on. For example, going from 0 to 5
    // seconds ends the pause and reads at once. A value of 0 or less gives interval 0, stops the
    // timer and labels the setting "без ограничений".
    const int previous = Timer2->interval();
    if (Index == 0)
        Timer2->setInterval(qMax(0, Value) * 1000);
    else
        MessageLimit = qMax(0, Value);
    const StatusSettingInfo &info = StatusSettingTable[Index];
    const QString caption = tr(info.caption);
    // For example, index 1 with the value 100 gives "Макс. кол-во сообщений: 100 строк".
    const QString text = Value <= 0 ? QString(caption + tr(" без ограничений"))
                                    : QString(caption + QLatin1Char(' ') + tr(info.format).arg(Value));
    settingLabel(Index)->setText(text);
    if (previous == 0 && Timer2->interval() != 0) {
        // Polling starts now, so the pause ends with it: the button never shows paused while polling runs.
        if (BtnPause->isChecked()) {
            BtnPause->setChecked(false);
            if (dm)
                dm->WriteDebugLog(QStringLiteral("LogReader"), QStringLiteral("Starting thread"));
        }
        Timer2Timer();
    } else if (Timer2->interval() == 0) {
        Timer2->stop();
    }
}

int TfmStatus::GetSetting(int Index) const
{
    // The interval is given in whole seconds, so 5000 ms gives 5.
    return Index == 0 ? Timer2->interval() / 1000 : MessageLimit;
}

void TfmStatus::Timer2Timer()
{
    if (m_connection.busy()) {
        // Another statement runs on the connection (a nested event loop): this tick is skipped.
        if (Timer2->interval() > 0 && !Timer2->isActive() && !BtnPause->isChecked())
            Timer2->start();
        return;
    }
    // Stopping the timer during the read means no tick starts another read before this one ends.
    Timer2->stop();
    try {
        spMessages->close();
        // With a limit of 100, only the newest 100 lines are read; with no limit, the whole log is
        // read, newest first.
        const QString text = MessageLimit > 0
            ? QStringLiteral("SELECT CDate, MessageString FROM vw_SRV_MessageLog ORDER BY CDate DESC "
                             "OFFSET 0 ROWS FETCH NEXT %1 ROWS ONLY").arg(MessageLimit)
            : QStringLiteral("SELECT CDate, MessageString FROM vw_SRV_MessageLog ORDER BY CDate DESC");
        // The SQL is replaced only when the limit has changed the text.
        if (spMessages->sql().value(0) != text)
            spMessages->setSql({text});
        spMessages->open();
    } catch (const std::exception &e) {
        // The timer stays stopped; "Пауза" or a new interval brings polling back.
        TApplication::HandleException(e);
        return;
    }
    if (Timer2->interval() > 0)
        Timer2->start();
}

void TfmStatus::BtnPauseClick()
{
    // Pausing stops the timer. Resuming starts it again only when the interval is not 0, and the
    // next read then waits a full interval.
    if (BtnPause->isChecked()) {
        Timer2->stop();
        if (dm)
            dm->WriteDebugLog(QStringLiteral("LogReader"), QStringLiteral("Pausing thread"));
    } else {
        if (dm)
            dm->WriteDebugLog(QStringLiteral("LogReader"), QStringLiteral("Starting thread"));
        if (Timer2->interval() != 0)
            Timer2->start();
    }
}

void TfmStatus::EditSetting(int Index)
{
    QSpinBox *edit = settingEdit(Index);
    // A click while the box is already shown changes nothing.
    if (!edit->isHidden())
        return;
    // Editing starts from the stored value, and the label shows only the caption while the box is
    // open.
    LoadSetting(Index);
    settingLabel(Index)->setText(tr(StatusSettingTable[Index].caption));
    edit->show();
    edit->setFocus();
    edit->selectAll();
}

void TfmStatus::EndEditSetting(QSpinBox *Edit, bool Accept)
{
    // Any edit other than SpinEdit1 is taken as the message limit.
    const int index = Edit == SpinEdit1 ? 0 : 1;
    // Hiding the focused box sends it FocusOut; m_ending stops eventFilter from treating that as a
    // second accept.
    m_ending = true;
    Edit->hide();
    m_ending = false;
    if (!Accept)
        Edit->setValue(GetSetting(index));
    ApplySetting(index, Edit->value());
    if (Accept) {
        TRegistryIniFile ini(RegistryKey());
        ini.WriteInteger(StatusSection, QString::fromLatin1(StatusSettingTable[index].valueName), Edit->value());
    }
}

bool TfmStatus::eventFilter(QObject *watched, QEvent *event)
{
    // A release on a setting's label opens its editor, and the event is used up.
    if ((watched == lbTime || watched == lbMax) && event->type() == QEvent::MouseButtonRelease) {
        EditSetting(watched == lbTime ? 0 : 1);
        return true;
    }
    if (watched == SpinEdit1 || watched == SpinEdit3) {
        auto *edit = static_cast<QSpinBox *>(watched);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                // interpretText takes in typed text that has not yet been committed, before the
                // value is accepted or thrown away.
                edit->interpretText();
                EndEditSetting(edit, key != Qt::Key_Escape);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && !edit->isHidden() && !m_ending) {
            edit->interpretText();
            EndEditSetting(edit, true);
        }
        // Every other event of the spin box reaches it as usual.
        return false;
    }
    if (event->type() == QEvent::KeyPress &&
        (watched == bDate || watched == bTime || watched == eDate || watched == eTime || watched == upError)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            statusHandled([this] { BtnRefreshClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TfmStatus::MessageStyle(const QString &Text, bool &Bold, QColor &Colour)
{
    // A message is bold when it contains "<B>". "_AR" or "_SR" makes it blue, and "_AG" makes it
    // dark green, winning when both kinds appear because it is checked last. False means no colour
    // is set, and the cell keeps its palette.
    Bold = Text.contains(QLatin1String("<B>"));
    bool coloured = false;
    if (Text.contains(QLatin1String("_AR")) || Text.contains(QLatin1String("_SR"))) {
        Colour = QColor(Qt::blue);
        coloured = true;
    }
    if (Text.contains(QLatin1String("_AG"))) {
        Colour = QColor(Qt::darkGreen);
        coloured = true;
    }
    return coloured;
}

void TfmStatus::FillStatistics()
{
    HourglassCursor hourglass;
    {
        StatusTreeUpdate update(StatTree);
        // The root holds the sum of its children's Quantity; for example, rows of 3 and 4 give 7.
        qv::grid::TreeListNode *objects = statusNode(StatTree->add(), tr("Объекты"), ImageObjects);
        qint64 total = 0;
        spObject->open();
        for (spObject->first(); !spObject->eof(); spObject->next()) {
            qv::grid::TreeListNode *n = statusNode(objects->addChild(), spObject->fieldByName(u"InstanceStatus")->asString(), ImageRow);
            const int q = spObject->fieldByName(u"Quantity")->asInteger();
            n->setValue(1, q);
            total += q;
        }
        spObject->close();
        objects->setValue(1, total);

        qv::grid::TreeListNode *files = statusNode(StatTree->add(), tr("Дисковые файлы"), ImageDiskFiles);
        // A file list that is already open is read again, so it matches the new counts.
        if (spDet->active()) {
            spDet->close();
            spDet->open();
        }
        total = 0;
        spFile->open();
        for (spFile->first(); !spFile->eof(); spFile->next()) {
            const int pages = spFile->fieldByName(u"PageQTY")->asInteger();
            const int statics = spFile->fieldByName(u"StaticFileQTY")->asInteger();
            qv::grid::TreeListNode *n = statusNode(files->addChild(), spFile->fieldByName(u"InstanceStatus")->asString(), ImageRow);
            n->setValue(1, pages + statics);
            // A status node keeps its GeneratorStatus, and its leaves keep 2 for dynamic files and
            // 1 for static files. StatTreeChangeNode subtracts 1 from these to get the file type.
            n->setData(spFile->fieldByName(u"GeneratorStatus")->asInteger());
            qv::grid::TreeListNode *dynamicLeaf = statusNode(n->addChild(), tr("Динамические"), ImageFileLeaf);
            dynamicLeaf->setValue(1, pages);
            dynamicLeaf->setData(2);
            qv::grid::TreeListNode *staticLeaf = statusNode(n->addChild(), tr("Статические"), ImageFileLeaf);
            staticLeaf->setValue(1, statics);
            staticLeaf->setData(1);
            total += pages + statics;
        }
        spFile->close();
        files->setValue(1, total);
    }
    // The tree is expanded after its update has ended.
    StatTree->fullExpand();

    {
        StatusTreeUpdate update(SiteTree);
        qv::grid::TreeListNode *sites = statusNode(SiteTree->add(), tr("Сайты"), ImageSites);
        // Each site's three counts are added into the root's three columns.
        qint64 sums[3] = {0, 0, 0};
        const char16_t *names[3] = {u"Quantity", u"DeleteQTY", u"ReplicateQTY"};
        spSite->open();
        for (spSite->first(); !spSite->eof(); spSite->next()) {
            qv::grid::TreeListNode *n = statusNode(sites->addChild(), spSite->fieldByName(u"SiteAlias")->asString(), ImageRow);
            for (int i = 0; i < 3; ++i) {
                const int v = spSite->fieldByName(names[i])->asInteger();
                n->setValue(i + 1, v);
                sums[i] += v;
            }
        }
        spSite->close();
        for (int i = 0; i < 3; ++i)
            sites->setValue(i + 1, sums[i]);
    }
    SiteTree->fullExpand();
}

void TfmStatus::CopyStatSelection()
{
    QStringList lines;
    // One line per selected node, holding only the visible columns separated by tabs. With nothing
    // selected, the clipboard is left untouched.
    for (const QModelIndex &node : StatTree->selectedNodes()) {
        QStringList cells;
        for (int i = 0; i < StatTree->visibleColumnCount(); ++i)
            cells << StatTree->cellText(node, StatTree->visibleColumn(i));
        lines << cells.join(u'\t');
    }
    if (!lines.isEmpty())
        QApplication::clipboard()->setText(lines.join(u'\n'));
}

void TfmStatus::StatTreeChangeNode()
{
    qv::grid::TreeListNode *node = StatTree->focusedTreeNode();
    // Files are listed only for a focused leaf that has data and a parent, that is, a dynamic or
    // static leaf under a file status.
    if (!node || !node->data().isValid() || node->count() > 0 || !node->parent()) {
        DetGrid->hide();
        return;
    }
    // For example, a static leaf (data 1) under status 3 reads IdType 0 and Status 3.
    const int type = node->data().toInt() - 1;
    const int status = node->parent()->data().toInt();
    qv::data::Parameter *idType = spDet->parameters().paramByName(u"IdType");
    qv::data::Parameter *st = spDet->parameters().paramByName(u"Status");
    // The list is read again only when it is closed or its two parameters differ.
    if (!(spDet->active() && idType->value() == QVariant(type) && st->value() == QVariant(status))) {
        spDet->close();
        idType->setValue(type);
        st->setValue(status);
        spDet->open();
    }
    DetGrid->show();
}

QString TfmStatus::ArchiveLine(const QDateTime &When, const QVariant &ErrorCode, const QString &Message)
{
    // The message is escaped, and only the bold marks are put back. Any bold left open is closed
    // at the end of the line, so it does not carry into the next one; for example, "a<B>b" becomes
    // "a<B>b</B>".
    QString text = Message.toHtmlEscaped();
    text.replace(QLatin1String("&lt;B&gt;"), QLatin1String("<B>"));
    text.replace(QLatin1String("&lt;/B&gt;"), QLatin1String("</B>"));
    const int open = int(text.count(QLatin1String("<B>"))) - int(text.count(QLatin1String("</B>")));
    for (int i = 0; i < open; ++i)
        text += QLatin1String("</B>");
    // The code is shown as three digits, so 7 becomes "007"; a null code leaves the brackets
    // empty.
    const QString code = ErrorCode.isNull() || !ErrorCode.isValid()
        ? QString()
        : QStringLiteral("%1").arg(ErrorCode.toInt(), 3, 10, QLatin1Char('0'));
    // This gives, for example, "01.02.24 10:15:30.125 (007): text<br>".
    return When.toString(QStringLiteral("dd.MM.yy hh:mm:ss.zzz")) + QStringLiteral(" (") + code + QStringLiteral("): ") +
           text + QStringLiteral("<br>");
}

void TfmStatus::BtnRefreshClick()
{
    HourglassCursor hourglass;
    spArc->close();
    spArc->parameters().paramByName(u"beg_date")->setValue(QDateTime(bDate->date(), bTime->time()));
    spArc->parameters().paramByName(u"end_date")->setValue(QDateTime(eDate->date(), eTime->time()));
    // An unticked box passes a null Code, which matches every message in the period.
    spArc->parameters().paramByName(u"Code")->setValue(cbError->isChecked() ? QVariant(upError->value()) : QVariant());
    spArc->open();
    ArchiveLines.clear();
    for (spArc->first(); !spArc->eof(); spArc->next()) {
        qv::data::Field *code = spArc->fieldByName(u"ErrorCode");
        ArchiveLines.append(ArchiveLine(spArc->fieldByName(u"CDate")->asDateTime(),
                                        code->isNull() ? QVariant() : QVariant(code->asInteger()),
                                        spArc->fieldByName(u"MessageString")->asString()));
    }
    spArc->close();
    // The newline between lines is only for the saved file; the <br> at the end of each line
    // breaks the HTML.
    ArcMsg->setHtml(ArchiveLines.join(u'\n'));
    // Copy and save are enabled only when the archive has lines.
    arcCopy->setEnabled(!ArchiveLines.isEmpty());
    arcSave->setEnabled(!ArchiveLines.isEmpty());

    // The period and code are stored only after the query has succeeded, since a failure above
    // leaves this method before it gets here.
    TRegistryIniFile ini(RegistryKey());
    ini.WriteDate(ArchiveSection, QStringLiteral("StartDate"), bDate->date());
    ini.WriteTime(ArchiveSection, QStringLiteral("StartTime"), bTime->time());
    ini.WriteDate(ArchiveSection, QStringLiteral("EndDate"), eDate->date());
    ini.WriteTime(ArchiveSection, QStringLiteral("EndTime"), eTime->time());
    ini.WriteInteger(ArchiveSection, QStringLiteral("ErrorCode"), cbError->isChecked() ? upError->value() : -1);
    ArcMsg->setFocus();
}

void TfmStatus::cbErrorClick()
{
    const bool on = cbError->isChecked();
    lbError->setEnabled(on);
    upError->setEnabled(on);
    if (on)
        upError->setFocus();
}

void TfmStatus::arcCopyClick()
{
    // Copies only the text selected in the archive view.
    ArcMsg->copy();
}

QString TfmStatus::runSaveDialog()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("htm"));
    dialog.setNameFilters({tr("Файлы HTML (*.htm *.html)"), tr("Все файлы (*)")});
    // Cancelling, or choosing no file, gives an empty name, and then arcSaveClick writes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void TfmStatus::arcSaveClick()
{
    // When ChooseSaveFile is set, it gives the name in place of the dialog.
    const QString fileName = ChooseSaveFile ? ChooseSaveFile() : runSaveDialog();
    if (!fileName.isEmpty())
        SaveArchive(fileName);
}

bool TfmStatus::SaveArchive(const QString &FileName)
{
    QByteArray bytes;
    // The file gets the same HTML lines as the view, in UTF-8, one per line.
    for (const QString &line : std::as_const(ArchiveLines)) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    qv::FileReplacement::Options options;
    // Failures to create or to write the file are reported with the file's name and the reason.
    options.cannotCreate = options.cannotWrite = [this, &FileName](const QString &reason) {
        return tr("Не удалось сохранить файл \"%1\": %2").arg(FileName, reason);
    };
    qv::writeFileWhole(FileName, bytes, std::move(options));
    return true;
}

void TfmStatus::closeEvent(QCloseEvent *event)
{
    // Closing only hides the window; polling goes on.
    hide();
    event->ignore();
    // OnClose, when set, is told after the window has already been hidden.
    if (OnClose)
        OnClose(this);
}

void TfmStatus::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The statistics page is split in about two halves, and the replication box gets the smaller
    // one. For example, a width of 801 gives sizes of 402 and 399.
    GroupBox2->setMinimumWidth(0);
    if (auto *splitter = qobject_cast<QSplitter *>(GroupBox2->parentWidget())) {
        const int half = (m_statPage->width() - 3) / 2;
        splitter->setSizes({m_statPage->width() - half, half});
    }
}
