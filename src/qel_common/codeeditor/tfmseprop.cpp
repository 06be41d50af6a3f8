/*
 * Edits the options of a TQELSynEdit: one check box per editor option, the tab width, the right
 * edge, and an auto-close-tags box shown only for the XML editor. SetValues loads an editor's
 * settings into the controls, and GetValues writes them back. Each option box carries its option's
 * ordinal plus one in its "tag" property, which both methods use to find the flag. Nothing in the
 * editor changes until GetValues is called.
 */
#include "qel_common/codeeditor/tfmseprop.h"

#include "qel_common/codeeditor/languages/tqelxmlsynedit.h"
#include "qel_common/codeeditor/tcodeeditcontrol.h"
#include "qel_common/codeeditor/tqelsynedit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QCoreApplication>

TfmSEProp::TfmSEProp(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("tfmseprop", "Параметры редактора"));
    // Captions are marked with QT_TRANSLATE_NOOP and translated when the boxes are created.
    const struct {
        const char *caption;
        TCodeEditControl::TSynEditorOption option;
    } boxes[] = {
        {QT_TRANSLATE_NOOP("tfmseprop", "Alt устанавливает режим выделения колонок"), TCodeEditControl::eoAltSetsColumnMode},
        {QT_TRANSLATE_NOOP("tfmseprop", "Автоотступ"), TCodeEditControl::eoAutoIndent},
        {QT_TRANSLATE_NOOP("tfmseprop", "Разрешить перетаскивание текста"), TCodeEditControl::eoDragDropEditing},
        {QT_TRANSLATE_NOOP("tfmseprop", "Home действует как в Visual Studio"), TCodeEditControl::eoEnhanceHomeKey},
        {QT_TRANSLATE_NOOP("tfmseprop", "PageUp/PageDn перемещают на половину страницы"), TCodeEditControl::eoHalfPageScroll},
        {QT_TRANSLATE_NOOP("tfmseprop", "Перемещать курсор независимо от конца строки"), TCodeEditControl::eoKeepCaretX},
        {QT_TRANSLATE_NOOP("tfmseprop", "Скрыть курсор"), TCodeEditControl::eoNoCaret},
        {QT_TRANSLATE_NOOP("tfmseprop", "Правая кнопка мыши перемещает курсор"), TCodeEditControl::eoRightMouseMovesCursor},
        {QT_TRANSLATE_NOOP("tfmseprop", "Прокручивать по целой строке"), TCodeEditControl::eoScrollByOneLess},
        {QT_TRANSLATE_NOOP("tfmseprop", "Разрешить ставить курсор ниже последней строки"), TCodeEditControl::eoScrollPastEof},
        {QT_TRANSLATE_NOOP("tfmseprop", "Разрешить ставить курсор после конца строки"), TCodeEditControl::eoScrollPastEol},
        {QT_TRANSLATE_NOOP("tfmseprop", "Показывать номера строк при прокрутке"), TCodeEditControl::eoShowScrollHint},
        {QT_TRANSLATE_NOOP("tfmseprop", "Показывать специальные символы"), TCodeEditControl::eoShowSpecialChars},
        {QT_TRANSLATE_NOOP("tfmseprop", "Интелектуальная табуляция"), TCodeEditControl::eoSmartTabs},
        {QT_TRANSLATE_NOOP("tfmseprop", "Интелектуальное удаление"), TCodeEditControl::eoSmartTabDelete},
        {QT_TRANSLATE_NOOP("tfmseprop", "Отступы табуляцией"), TCodeEditControl::eoTabIndent},
        {QT_TRANSLATE_NOOP("tfmseprop", "Заменять табуляцию пробелами"), TCodeEditControl::eoTabsToSpaces},
        {QT_TRANSLATE_NOOP("tfmseprop", "Удалять пробелы в конце текста"), TCodeEditControl::eoTrimTrailingSpaces},
    };
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // Two columns with the row count rounded up; 18 boxes give 9 rows.
    const int rows = (int(std::size(boxes)) + 1) / 2;
    for (int i = 0; i < int(std::size(boxes)); ++i) {
        auto *box = new QCheckBox(QCoreApplication::translate("tfmseprop", boxes[i].caption), this);
        int ordinal = 0;
        // Searches ordinals until OptionOfOrdinal returns this box's option; every listed option
        // needs an ordinal, or the loop does not end.
        while (TCodeEditControl::OptionOfOrdinal(ordinal) != boxes[i].option)
            ++ordinal;
        // Stored one higher so that tag 0 means "no option", as on the tags box.
        box->setProperty("tag", ordinal + 1);
        // Filled column by column; e.g. index 9 goes to row 0 of column 1.
        grid->addWidget(box, i % rows, i / rows);
        CheckBoxes.append(box);
    }
    layout->addLayout(grid);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    seTabWidth = new QSpinBox(this);
    // Both spin boxes accept values from 0 to 100.
    seTabWidth->setRange(0, 100);
    seRightEdge = new QSpinBox(this);
    seRightEdge->setRange(0, 100);
    seTabWidth->setMaximumWidth(80);
    seRightEdge->setMaximumWidth(80);
    form->addRow(QCoreApplication::translate("tfmseprop", "Кол-во пробелов в табуляции: "), seTabWidth);
    form->addRow(QCoreApplication::translate("tfmseprop", "Кол-во сиволов в строке"), seRightEdge);
    layout->addLayout(form);

    cbAutoCompleteTags = new QCheckBox(QCoreApplication::translate("tfmseprop", "Автозакрытие тагов"), this);
    cbAutoCompleteTags->setProperty("tag", 0);
    // Hidden until SetValues sees an XML editor.
    cbAutoCompleteTags->hide();
    layout->addWidget(cbAutoCompleteTags);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QCoreApplication::translate("tfmseprop", "Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // A fixed size makes the dialog resize to its contents when the tags box is shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfmSEProp::SetValues(const TQELSynEdit *editor)
{
    const TCodeEditControl::TSynEditorOptions options = editor->GetOptions();
    for (QCheckBox *box : std::as_const(CheckBoxes)) {
        const int tag = box->property("tag").toInt();
        if (tag > 0)
            box->setChecked(options.testFlag(TCodeEditControl::OptionOfOrdinal(tag - 1)));
    }
    seTabWidth->setValue(editor->Editor->tabWidth());
    seRightEdge->setValue(editor->Editor->GetRightEdge());
    // Only an XML editor has the tags setting; for any other editor the box is hidden and its
    // check state is left as it was.
    const auto *xml = qobject_cast<const TQELXMLSynEdit *>(editor);
    cbAutoCompleteTags->setVisible(xml != nullptr);
    if (xml)
        cbAutoCompleteTags->setChecked(xml->GetAutoCompleteTags());
}

void TfmSEProp::GetValues(TQELSynEdit *editor) const
{
    // Starts from the editor's current options, so flags that have no box keep their values.
    TCodeEditControl::TSynEditorOptions options = editor->GetOptions();
    for (QCheckBox *box : CheckBoxes) {
        const int tag = box->property("tag").toInt();
        if (tag > 0)
            options.setFlag(TCodeEditControl::OptionOfOrdinal(tag - 1), box->isChecked());
    }
    editor->SetOptions(options);
    // Tab width and right edge go straight to the wrapped Editor.
    editor->Editor->setTabWidth(seTabWidth->value());
    editor->Editor->SetRightEdge(seRightEdge->value());
    if (auto *xml = qobject_cast<TQELXMLSynEdit *>(editor))
        xml->SetAutoCompleteTags(cbAutoCompleteTags->isChecked());
}
