/*
 * Builds the main window's action list. The private add helpers give each action its object name,
 * caption, optional icon from the shared image list and optional shortcut, then append it to
 * m_all, so All and Find see the actions in creation order. The constructor creates the window,
 * file, text-edit, search, dataset and grid actions, and the three report links that print and
 * preview choose from through PrintLink. It then adds the symbol actions through addSymbols.
 * Symbol shortcuts are not set here: the owner calls AssignSymbolShortCuts afterwards, and it
 * calls UpdateTextActions again whenever the focused control may have changed.
 */
#include "shell/main/tmainactions.h"

#include "platform/grid/export/tbasedxreportlink.h"
#include "qel_common/datasetactions/tadodeletedataset.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/datasetactions/tcanceldataset.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "shell/ui/builtinimages.h"
#include "shell/main/shelltexts.h"
#include "shell/ui/shortcutcodes.h"
#include "shell/ui/teditaction.h"
#include "shell/ui/timagelist.h"
#include "qel_common/gridactions/tdxinsertchar.h"
#include "shell/ui/tprintstyle.h"

#include <QApplication>

#include <map>
#include <QCoreApplication>

namespace {

// Modifier flags added to a key code to form the shortcut codes that ShortCutToKeySequence takes;
// for example Ctrl + 'U' is 16384 + 85 = 16469.
constexpr int Ctrl = 16384;
constexpr int Shift = 8192;
constexpr int Alt = 32768;

// The shortcut code of each symbol character.
const std::map<int, int> &symbolShortCuts()
{
    // Keyed by the character codes that addSymbols gives its symbol actions and built once, on the
    // first call. SymbolShortCut takes 0 for a code with no entry: 135 ("Разрыв строки") and 149
    // ("Большая точка") are absent, so those two actions end up with no shortcut.
    static const std::map<int, int> codes = {
        {160, 24608}, {151, 49261}, {150, 16493}, {173, 16573}, {169, 49219}, {174, 49234}, {153, 49236},
        {167, 49232}, {182, 49217}, {133, 16574}, {177, 16491}, {183, 49342}, {176, 49202}, {166, 24796},
        {145, 16576}, {146, 16606}, {147, 32960}, {148, 32990}, {171, 24798}, {187, 49374}, {172, 24765},
    };
    return codes;
}

} // namespace

// Every action passes through here, and it comes back with the type it was passed as, so the
// caller can go on setting that type's own members (setAppend, setModal and the like).
template <class A>
A *TMainActions::add(A *action, const char *name, const QString &caption, int image, int shortCut)
{
    action->setObjectName(QString::fromLatin1(name));
    // The dataset and grid actions bring hints of their own (the grid actions a longer status-bar text
    // too); the others' hint is their caption.
    const QString ownHint = action->toolTip();
    const QString ownStatus = action->statusTip();
    action->setText(caption);
    action->setIconText(caption);
    // An empty hint, or one equal to the new caption, falls back to the caption; a distinct hint
    // from a dataset or grid action is kept.
    const QString hint = ownHint.isEmpty() || ownHint == action->text() ? caption : ownHint;
    // A status text of the action's own (the longer grid text) wins over the hint, so the status
    // bar can say more than the tooltip.
    action->setStatusTip(ownStatus.isEmpty() ? hint : ownStatus);
    // -1, the default, means no picture.
    if (image >= 0)
        action->setIcon(m_images.Icon(image));
    // 0, the default, means no shortcut; the tooltip is then the bare hint.
    if (shortCut > 0)
        action->setShortcut(ShortCutToKeySequence(shortCut));
    // Built after the shortcut is set so the tooltip can show it. AssignSymbolShortCuts repeats
    // this step for the symbol actions, which get their shortcuts only later.
    action->setToolTip(HintWithShortCut(hint, action->shortcut()));
    // The position in m_all is the position in All, which the main window hands to addActions.
    m_all.append(action);
    return action;
}

// A plain QAction owned by the list through its QObject parent.
QAction *TMainActions::add(const char *name, const QString &caption, int image, int shortCut)
{
    return add(new QAction(this), name, caption, image, shortCut);
}

TMainActions::TMainActions(const TImageList &images, QObject *parent) : QObject(parent), m_images(images)
{
    using namespace BuiltInImage;
    // The order of these calls is the order of All and the order in which Find searches.
    FileExit1 = add("FileExit1", QCoreApplication::translate("tmainactions", "Выход"), Exit);
    aChangeUser = add("aChangeUser", QCoreApplication::translate("tmainactions", "Смена пользователя"), ChangeUser, Ctrl + 'U');
    WindowClose1 = add("WindowClose1", QCoreApplication::translate("tmainactions", "Закрыть"), CloseWindow, Ctrl + 0x73);
    WindowCascade1 = add("WindowCascade1", QCoreApplication::translate("tmainactions", "Каскадом"), Cascade);
    WindowTileHorizontal1 = add("WindowTileHorizontal1", QCoreApplication::translate("tmainactions", "Выстроить по горизонтали"), TileHorizontal);
    WindowTileVertical1 = add("WindowTileVertical1", QCoreApplication::translate("tmainactions", "Выстроить по вертикали"), TileVertical);
    WindowMinimizeAll1 = add("WindowMinimizeAll1", QCoreApplication::translate("tmainactions", "Свернуть все"), MinimizeAll);
    WindowArrange1 = add("WindowArrange1", QCoreApplication::translate("tmainactions", "Упорядочить значки"), Arrange);
    FilePrintSetup1 = add("FilePrintSetup1", QCoreApplication::translate("tmainactions", "Настройка принтера..."), PrintSetup);
    // The active window is looked up when the action fires, so the printer setup opens over
    // whichever window is in front at that moment.
    connect(FilePrintSetup1, &QAction::triggered, this, [] { TPrintStyle::Execute(QApplication::activeWindow()); });
    SearchFind1 = add(new TdxSearchFind(this), "SearchFind1", QCoreApplication::translate("tmainactions", "Поиск..."), BuiltInImage::Find, Ctrl + 'F');
    // The find dialog's options are kept under this settings path.
    SearchFind1->setRegistryPath(ShellText::RegistryRoot() + QStringLiteral("Application\\SearchOpt"));
    // One state object, owned by the list, is given to both replace and find-next, so the two work
    // from the same search state.
    m_textSearch = new TTextSearchAction::State(this);
    SearchReplace1 = add(new TTextSearchAction(TTextSearchAction::Replace, m_textSearch, this), "SearchReplace1",
                         QCoreApplication::translate("tmainactions", "Замена..."), Replace, Ctrl + 'R');
    SearchFindNext1 = add(new TTextSearchAction(TTextSearchAction::FindNext, m_textSearch, this), "SearchFindNext1",
                          QCoreApplication::translate("tmainactions", "Найти далее"), FindNext, 0x72);
    dxEditCut1 = add(new TEditAction(TEditAction::Cut, this), "dxEditCut1", QCoreApplication::translate("tmainactions", "Вырезать"), Cut, Ctrl + 'X');
    dxEditCopy1 =
        add(new TEditAction(TEditAction::Copy, this), "dxEditCopy1", QCoreApplication::translate("tmainactions", "Копировать"), Copy, Ctrl + 'C');
    dxEditPaste1 =
        add(new TEditAction(TEditAction::Paste, this), "dxEditPaste1", QCoreApplication::translate("tmainactions", "Вставить"), Paste, Ctrl + 'V');
    dxEditSelectAll1 = add(new TEditAction(TEditAction::SelectAll, this), "dxEditSelectAll1",
                           QCoreApplication::translate("tmainactions", "Выделить все"), SelectAll);
    dxEditUndo1 =
        add(new TEditAction(TEditAction::Undo, this), "dxEditUndo1", QCoreApplication::translate("tmainactions", "Отменить"), Undo, Ctrl + 'Z');
    dxEditRedo1 =
        add(new TEditAction(TEditAction::Redo, this), "dxEditRedo1", QCoreApplication::translate("tmainactions", "Вернуть"), Redo, Ctrl + 'Y');
    dxEditClear1 = add(new TEditAction(TEditAction::Clear, this), "dxEditClear1", QCoreApplication::translate("tmainactions", "Очистить"), Clear);
    RefreshDataSet1 = add(new TRefreshDataSet(this), "RefreshDataSet1", QCoreApplication::translate("tmainactions", "Обновить"), Refresh, 0x74);
    PostDataSet1 = add(new TPostDataSet(this), "PostDataSet1", QCoreApplication::translate("tmainactions", "Сохранить изменения"), SaveRecord, 0x71);
    PostDataSet1->setShowQuestion(false);
    CancelDataSet1 = add(new TCancelDataSet(this), "CancelDataSet1", QCoreApplication::translate("tmainactions", "Отменить изменения"), CancelRecord);
    ADOInsertDataset1 =
        add(new TADOInsertDataset(this), "ADOInsertDataset1", QCoreApplication::translate("tmainactions", "Добавить запись"), InsertRecord, 0x75);
    ADOInsertDataset1->setAppend(false);
    ADODeleteDataset1 =
        add(new TADODeleteDataset(this), "ADODeleteDataset1", QCoreApplication::translate("tmainactions", "Удалить запись"), DeleteRecord, Ctrl + 0x2E);
    // The links are created before the print and preview actions, whose link handler reaches them
    // through PrintLink; all three are children of the list.
    DBGridLink = new qv::grid::TdxDBGridReportLink(this);
    DBGridLink->setObjectName(QStringLiteral("DBGridLink"));
    DBTreeListLink = new qv::grid::TdxDBTreeListReportLink(this);
    DBTreeListLink->setObjectName(QStringLiteral("DBTreeListLink"));
    TreeListLink = new qv::grid::TdxTreeListReportLink(this);
    TreeListLink->setObjectName(QStringLiteral("TreeListLink"));
    TPrintStyle::Load();
    dxDBGridPrint1 = add(new TdxControlPrint(this), "dxDBGridPrint1", QCoreApplication::translate("tmainactions", "Печать"), Print, Ctrl + 'P');
    dxDBGridPreview1 = add(new TdxControlPreview(this), "dxDBGridPreview1", QCoreApplication::translate("tmainactions", "Предварительный просмотр..."),
                           Preview);
    dxDBGridPreview1->setModal(true);
    // One handler gives both actions the link for the target's kind.
    const auto getLink = [this](TdxControlReport *, QObject *target, qv::grid::TBasedxReportLink *&link) {
        link = PrintLink(target);
    };
    // The same handler serves print and preview, so both always pick the same link for a given
    // target.
    dxDBGridPrint1->OnGetLink = getLink;
    dxDBGridPreview1->OnGetLink = getLink;
    dxDBGridCustomize1 = add(new TdxDBGridCustomize(this), "dxDBGridCustomize1", QCoreApplication::translate("tmainactions", "Настроить вид списка..."));
    dxDBGridAutoWidth1 = add(new TdxDBGridAutoWidth(this), "dxDBGridAutoWidth1", QCoreApplication::translate("tmainactions", "Подобрать ширину"));
    dxDBGridAutoSearch1 = add(new TdxDBGridAutoSearch(this), "dxDBGridAutoSearch1", QCoreApplication::translate("tmainactions", "Режим поиска"));
    // Search mode starts switched on.
    dxDBGridAutoSearch1->setChecked(true);
    dxDBGridAutoFilter1 = add(new TdxDBGridAutoFilter(this), "dxDBGridAutoFilter1", QCoreApplication::translate("tmainactions", "Режим фильтра"));
    dxDBGridGroups1 = add(new TdxDBGridGroups(this), "dxDBGridGroups1", QCoreApplication::translate("tmainactions", "Панель группировки"));
    dxDBGridSave1 = add(new TdxDBGridSave(this), "dxDBGridSave1", QCoreApplication::translate("tmainactions", "Сохранить как..."));
    dxDBGridSave1->setSaveAll(false);
    dxDBGridFooter1 = add(new TdxDBGridFooter(this), "dxDBGridFooter1", QCoreApplication::translate("tmainactions", "Итоги..."));
    dxDBGridFooter1->setCanLoadAllRecords(false);
    dxDBGridSearchDlg1 =
        add(new TdxDBGridSearchDlg(this), "dxDBGridSearchDlg1", QCoreApplication::translate("tmainactions", "Поиск..."), BuiltInImage::Find);
    dxDBGridAutoHeight1 =
        add(new TdxDBGridAutoHeight(this), "dxDBGridAutoHeight1", QCoreApplication::translate("tmainactions", "Подбирать высоту строк"));
    // No caption, so its hint stays empty unless the action brings one of its own.
    dxDBControlStatus1 = add(new TdxDBControlStatus(this), "dxDBControlStatus1", QString());
    aExpand = add(new TdxDBControlExpand(this), "aExpand", QCoreApplication::translate("tmainactions", "Развернуть все"), Expand, Ctrl + 0x6A);
    aCollapse = add(new TdxDBControlCollapse(this), "aCollapse", QCoreApplication::translate("tmainactions", "Свернуть все"), Collapse, Ctrl + 0x6D);
    aConnSet = add("aConnSet", QCoreApplication::translate("tmainactions", "Настройка подключения..."), ConnectionSetup);
    aAbout = add("aAbout", QCoreApplication::translate("tmainactions", "О программе"), About);
    // Its caption is its object name and it has no picture. Its shortcut code is 16384 + 8192 +
    // 32768 + 0x26 = 57382. The main window keeps it disabled until a connection exists.
    aWindow = add("aWindow", QStringLiteral("aWindow"), -1, Ctrl + Shift + Alt + 0x26);
    aErrorReports = add("aErrorReports", QCoreApplication::translate("tmainactions", "Отчеты об ошибках..."), ErrorReports);
    // The symbol actions come after all the others, so they end the list.
    addSymbols();

    // The grid actions follow the focused grid or tree list from here on; until one has the focus they are
    // disabled.
    for (QAction *a : m_all)
        if (auto *grid = qobject_cast<TdxDBControlAction *>(a))
            grid->Update();
    SearchFind1->Update();
    dxDBGridPrint1->Update();
    dxDBGridPreview1->Update();
    // Gives the text actions their first state. After this the main window re-runs it on each
    // focus change and on a timer.
    UpdateTextActions();
}

// The links are tried in a fixed order, so a target that more than one link supports goes to the
// earlier one.
qv::grid::TBasedxReportLink *TMainActions::PrintLink(QObject *target) const
{
    for (qv::grid::TBasedxReportLink *link : {DBGridLink, DBTreeListLink, TreeListLink})
        if (link->Supports(target))
            return link;
    return nullptr;
}

void TMainActions::addSymbols()
{
    // A nonzero code makes the action insert that character code; code 0 makes it insert text
    // instead.
    struct Symbol {
        const char *name;
        const char *caption;
        int code;
        const char *text;
    };
    // The captions are only marked for translation here; they are translated when each action is
    // created below.
    static const Symbol symbols[] = {
        {"dxInsertChar1", QT_TRANSLATE_NOOP("tmainactions", "Разрыв строки"), 135, nullptr},
        {"dxInsertChar2", QT_TRANSLATE_NOOP("tmainactions", "Неразрывный пробел"), 160, nullptr},
        {"dxInsertChar3", QT_TRANSLATE_NOOP("tmainactions", "Длинное тире"), 151, nullptr},
        {"dxInsertChar4", QT_TRANSLATE_NOOP("tmainactions", "Короткое тире"), 150, nullptr},
        {"dxInsertChar5", QT_TRANSLATE_NOOP("tmainactions", "Мягкий перенос"), 173, nullptr},
        {"dxInsertChar6", QT_TRANSLATE_NOOP("tmainactions", "Авторское право"), 169, nullptr},
        {"dxInsertChar7", QT_TRANSLATE_NOOP("tmainactions", "Охраняемый знак"), 174, nullptr},
        {"dxInsertChar8", QT_TRANSLATE_NOOP("tmainactions", "Товарный знак"), 153, nullptr},
        {"dxInsertChar9", QT_TRANSLATE_NOOP("tmainactions", "Параграф"), 167, nullptr},
        {"dxInsertChar10", QT_TRANSLATE_NOOP("tmainactions", "Абзац"), 182, nullptr},
        {"dxInsertChar11", QT_TRANSLATE_NOOP("tmainactions", "Многоточие"), 133, nullptr},
        {"dxInsertChar12", QT_TRANSLATE_NOOP("tmainactions", "Плюс/минус"), 177, nullptr},
        {"dxInsertChar13", QT_TRANSLATE_NOOP("tmainactions", "Точка"), 183, nullptr},
        {"dxInsertChar14", QT_TRANSLATE_NOOP("tmainactions", "Большая точка"), 149, nullptr},
        {"dxInsertChar15", QT_TRANSLATE_NOOP("tmainactions", "Градус"), 176, nullptr},
        {"dxInsertChar16", QT_TRANSLATE_NOOP("tmainactions", "Вертикальная черта с разрывом"), 166, nullptr},
        {"dxInsertChar17", QT_TRANSLATE_NOOP("tmainactions", "Одинарная открывающая кавычка"), 145, nullptr},
        {"dxInsertChar18", QT_TRANSLATE_NOOP("tmainactions", "Одинарная закрывающая кавычка"), 146, nullptr},
        {"dxInsertChar19", QT_TRANSLATE_NOOP("tmainactions", "Двойная открывающая кавычка"), 147, nullptr},
        {"dxInsertChar20", QT_TRANSLATE_NOOP("tmainactions", "Двойная закрывающая кавычка"), 148, nullptr},
        {"dxInsertChar21", QT_TRANSLATE_NOOP("tmainactions", "Угловая открывающая кавычка"), 171, nullptr},
        {"dxInsertChar22", QT_TRANSLATE_NOOP("tmainactions", "Угловая закрывающая кавычка"), 187, nullptr},
        {"aLt", QT_TRANSLATE_NOOP("tmainactions", "Левая угловая скобка"), 0, "&lt;"},
        {"aGt", QT_TRANSLATE_NOOP("tmainactions", "Правая угловая скобка"), 0, "&gt;"},
        {"aAmp", QT_TRANSLATE_NOOP("tmainactions", "Амперсанд"), 0, "&amp;"},
        {"dxInsertChar23", QT_TRANSLATE_NOOP("tmainactions", "Меньше или равно"), 0, "&#8804;"},
        {"dxInsertChar24", QT_TRANSLATE_NOOP("tmainactions", "Больше или равно"), 0, "&#8805;"},
        {"dxInsertChar25", QT_TRANSLATE_NOOP("tmainactions", "Корень"), 0, "&#8730;"},
        {"dxInsertChar26", QT_TRANSLATE_NOOP("tmainactions", "Знак бесконечности"), 0, "&#8734;"},
        {"dxInsertChar27", QT_TRANSLATE_NOOP("tmainactions", "Приблизительно равно"), 0, "&#8776;"},
        {"dxInsertChar28", QT_TRANSLATE_NOOP("tmainactions", "Не равно"), 0, "&#8800;"},
        {"dxInsertChar29", QT_TRANSLATE_NOOP("tmainactions", "Тождественно равно"), 0, "&#8801;"},
        {"dxInsertChar30", QT_TRANSLATE_NOOP("tmainactions", "Знак суммы"), 0, "&#8721;"},
    };
    // Each symbol becomes an insert-char action with the symbol picture and no shortcut; its hint
    // is its translated caption.
    for (const Symbol &s : symbols) {
        auto *action = add(new TdxInsertChar(this), s.name, QCoreApplication::translate("tmainactions", s.caption), BuiltInImage::Symbol);
        // For example aLt has code 0, so it inserts the string "&lt;" instead of a character code.
        if (s.code != 0)
            action->setCharCode(s.code);
        else
            action->setCharString(QString::fromLatin1(s.text));
        SymbolActions.append(action);
    }
    // Looked up by name once all the actions exist. The cast holds because each of these names is
    // created above as an insert-char action.
    aLt = static_cast<TdxInsertChar *>(Find(QStringLiteral("aLt")));
    aGt = static_cast<TdxInsertChar *>(Find(QStringLiteral("aGt")));
    aAmp = static_cast<TdxInsertChar *>(Find(QStringLiteral("aAmp")));
}

// A linear search in creation order; the first action whose name matches wins.
QAction *TMainActions::Find(const QString &name) const
{
    for (QAction *a : m_all)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Actions with code 0 have no code to look up, so the three that have shortcuts are recognised by
// identity. Any other code-0 action, such as "Меньше или равно", gets 0. A coded action is looked
// up in the table: code 160 gives 24608.
int TMainActions::SymbolShortCut(const TdxInsertChar *action) const
{
    if (action->CharCode() == 0) {
        if (action == aLt)
            return 24764;
        if (action == aGt)
            return 24766;
        if (action == aAmp)
            return 24631;
        return 0;
    }
    const auto it = symbolShortCuts().find(action->CharCode());
    return it == symbolShortCuts().end() ? 0 : it->second;
}

void TMainActions::AssignSymbolShortCuts()
{
    for (TdxInsertChar *a : SymbolActions) {
        // The code comes from SymbolShortCut, so an action with no entry gets code 0.
        a->setShortcut(ShortCutToKeySequence(SymbolShortCut(a)));
        // Rebuilt from the status tip, which add set to the action's hint, so the tooltip now
        // includes the new shortcut.
        a->setToolTip(HintWithShortCut(a->statusTip(), a->shortcut()));
    }
}

// Each action is tested against the three kinds in this order, and only the first kind that
// matches is updated; actions of any other kind are left alone.
void TMainActions::UpdateTextActions()
{
    for (QAction *a : m_all) {
        if (auto *t = qobject_cast<TFocusedTextAction *>(a))
            t->Update();
        else if (auto *c = qobject_cast<TdxInsertChar *>(a))
            c->Update();
        else if (auto *s = qobject_cast<TTextSearchAction *>(a))
            s->Update();
    }
}
