/*
 * Implements the shared card-control behaviour. Hint, enabled state and tab stop are stored on the
 * component and passed to the inner control when one exists. Assigning a change handler outside
 * loading compiles it. ChangePropsLines builds the script editor's help text for the runtime
 * class, and Initialize stores that text into ChangeProps after the base initialisation.
 */
#include "cards/framework/tzrcustomcontrol.h"

#include "platform/component/classregistry.h"

#include <QWidget>

TZRCustomControl::TZRCustomControl(qv::Component *owner) : TZRComponent(owner)
{
    setTabStop(true);
}

TZRCustomControl::~TZRCustomControl() = default;

void TZRCustomControl::Initialize()
{
    TZRComponent::Initialize();
    // The tab chain runs through the components; the focus they take goes on to the inner control.
    widget()->setFocusProxy(Control());
    // ChangePropsLines is virtual, so descendants can extend the lines; whatever ChangeProps held
    // before is replaced.
    m_changeProps = ChangePropsLines();
}

void TZRCustomControl::SetTabStop(bool Value)
{
    // The component's own flag is set even when there is no inner control yet.
    setTabStop(Value);
    QWidget *inner = Control();
    if (!inner)
        return;
    // The inner control may be made of several widgets (a list with its tool bar): each one that Tab
    // reaches is taken out of the Tab order, and only those are put back.
    static const char *const tabStopOff = "qvTabStopOff";
    QList<QWidget *> widgets = inner->findChildren<QWidget *>();
    widgets.prepend(inner);
    for (QWidget *w : std::as_const(widgets)) {
        const Qt::FocusPolicy policy = w->focusPolicy();
        // Example: a widget with Qt::StrongFocus loses TabFocus, keeps ClickFocus and is marked.
        // Turning TabStop on restores TabFocus only on marked widgets, so widgets that never had
        // it stay unchanged.
        if (!Value && (policy & Qt::TabFocus)) {
            w->setProperty(tabStopOff, true);
            w->setFocusPolicy(Qt::FocusPolicy(policy & ~Qt::TabFocus));
        } else if (Value && w->property(tabStopOff).toBool()) {
            // Clearing the marker makes a repeated "on" call do nothing. A repeated "off" call
            // finds no TabFocus left and does nothing either.
            w->setProperty(tabStopOff, QVariant());
            w->setFocusPolicy(Qt::FocusPolicy(policy | Qt::TabFocus));
        }
    }
}

QStringList TZRCustomControl::ChangePropsLines() const
{
    QStringList lines{
        tr("Дополнительные базовые процедуры:"),
        tr("procedure ShowMessage(const Msg: string) - выводит на экран сообщение"),
        tr("function VarIsNull(const V: variant): boolean - проверяет на Null аргумент"),
        tr("function VarToStr(const V: variant): string - конвертирует Variant в строку. В случае Null возвращает пустую строку"),
        tr("function ExtractFileName(const FileName: string): string - возвращает имя файла без пути"),
        tr("function ExtractFilePath(const FileName: string): string - возвращает путь к файлу"),
        tr("function CreateADOQuery(Sender: TZRBaseControl): TADOQuery - создает объект для выполнения запросов на БД"),
        QString(56, u'-'),
        tr("Дополнительные свойства и методы, доступные для класса %1:").arg(qv::ClassRegistry::className(*metaObject())),
        tr("метод Maximize - разворачивает контрол на весь экран."),
        tr("свойство ControlEnabled: boolean [r/w] - включает/выключает элемент управления."),
        tr("свойство ControlReadOnly: boolean [r/w] - запрещает редактирование значений."),
    };
    // QObject::inherits tests by class name against the runtime class. A binary control gets the
    // DataSize line on top of the attribute lines.
    if (inherits("TZRAttributeControl")) {
        lines << tr("свойство Value: variant [r/w] - текущее значение атрибута.")
              << tr("свойство NewValue: variant [r/w] - текущее значение атрибута. При изменении устанавливает флаг, что значение изменилось.")
              << tr("свойство StringValue: string [r] - текущее значение атрибута в виде строки.");
        if (inherits("TZRBinaryControl"))
            lines << tr("свойство DataSize: integer [r] - размер бинарных данных.");
    }
    if (inherits("TZRDerivedControl")) {
        lines << tr("свойство Count: integer [r] - текущее количество значений.")
              << tr("procedure AddNewDerived(const idInstance: integer; const AText: string) - дабавляет новое значение")
              << tr("procedure Clear - удаляет все значения")
              << tr("function DerivedValue(AIndex: integer): integer - возвращает значение id по индексу")
              << tr("function DerivedName(AIndex: integer): string - возвращает наименование объекта по индексу");
    }
    return lines;
}

QString TZRCustomControl::GetHint() const
{
    return m_controlHint;
}

void TZRCustomControl::SetHint(const QString &Value)
{
    m_controlHint = Value;
    // A whitespace-only hint is kept as text but gives no tooltip; "  " sets ShowHint false and
    // clears the tooltip.
    m_controlShowHint = !Value.trimmed().isEmpty();
    if (Control())
        Control()->setToolTip(m_controlShowHint ? Value : QString());
}

void TZRCustomControl::SetControlEnabled(bool Value)
{
    m_controlEnabled = Value;
    // The flag is stored even without an inner control; a null Control() skips only the widget
    // update.
    if (Control())
        Control()->setEnabled(Value);
}

void TZRCustomControl::SetChangeHandler(const QStringList &Value)
{
    m_changeHandler = Value;
    // While loading, the text is only stored. Otherwise a non-empty handler is compiled
    // (CompileOnly true), so errors show at assignment.
    if (!isLoading() && !Value.join(QString()).trimmed().isEmpty())
        RunChangeHandler(this, true);
}
