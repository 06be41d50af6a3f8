/*
 * Builds the insert-attribute dialog and fills its lists from the data module's queries. Open
 * copies the base or related attribute list into m_attribs, whose order matches cbAttrib's items,
 * so a combo index maps straight to a Row. attribChanged runs on every selection change, and once
 * from Open. It shows the group field for a multiple relation and, in related mode, reruns
 * qrDisplay with the chosen row's IdType to fill m_displays and cbDisplay in the same parallel
 * way.
 */
#include "richtext_forms/tfminsertattrib.h"

#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "richtext_forms/rvfdialogbuttons.h"
#include "shell/datamodule/tdm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmInsertAttrib::TfmInsertAttrib(bool derived, QWidget *parent) : QDialog(parent), m_derived(derived)
{
    setWindowTitle(tr("Вставка атрибута"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    lbAttrib = new QLabel(tr("Атрибут"), this);
    cbAttrib = new QComboBox(this);
    lbAttrib->setBuddy(cbAttrib);
    grid->addWidget(lbAttrib, 0, 0);
    grid->addWidget(cbAttrib, 0, 1);
    lbDisplay = new QLabel(tr("Отображать значение"), this);
    cbDisplay = new QComboBox(this);
    lbDisplay->setBuddy(cbDisplay);
    grid->addWidget(lbDisplay, 1, 0);
    grid->addWidget(cbDisplay, 1, 1);
    lbGroup = new QLabel(tr("Наименование атрибута"), this);
    cbGroup = new QComboBox(this);
    cbGroup->setEditable(true);
    lbGroup->setBuddy(cbGroup);
    grid->addWidget(lbGroup, 2, 0);
    grid->addWidget(cbGroup, 2, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    chLocked = new QCheckBox(tr("Заблокировать удаление"), this);
    layout->addWidget(chLocked);
    layout->addStretch(1);
    AddRvfDialogButtons(this, layout, btOK, btCancel);

    qrDisplay = new qv::data::Query(this);
    qrDisplay->setReadOnly(true);

    // The group field starts hidden and only attribChanged shows it. In base mode the display row
    // stays hidden for the dialog's whole life.
    lbGroup->setVisible(false);
    cbGroup->setVisible(false);
    if (!m_derived) {
        lbDisplay->setVisible(false);
        cbDisplay->setVisible(false);
    }
    resize(420, m_derived ? 200 : 135);
    connect(cbAttrib, &QComboBox::currentIndexChanged, this, &TfmInsertAttrib::attribChanged);
}

TfmInsertAttrib::~TfmInsertAttrib() = default;

QList<TfmInsertAttrib::Row> TfmInsertAttrib::readRows(qv::data::SqlDataSet &set, bool withRelation)
{
    QList<Row> rows;
    for (set.first(); !set.eof(); set.next()) {
        Row row;
        row.IdAttrib = set.fieldByName(u"IdAttrib")->asInteger();
        row.Alias = set.fieldByName(u"Alias")->asString();
        row.Name = set.fieldByName(u"AttribName")->asString();
        if (withRelation) {
            row.IdType = set.fieldByName(u"IdType")->asInteger();
            row.Multiple = set.fieldByName(u"RelationPower")->asBoolean();
        }
        rows.append(row);
    }
    return rows;
}

void TfmInsertAttrib::Open(int IdBaseType)
{
    qv::data::Query *list = m_derived ? dm->spRVFDer : dm->spRVFBase;
    // The dialog's own copy of the data module's display list, opened as a detail of the chosen row.
    qrDisplay->setConnection(&dm->Connection());
    qrDisplay->setSql(dm->spRVFDisplay->sql());
    qrDisplay->parameters().paramByName(u"IdType")->setDataType(qv::data::FieldType::Integer);
    // The shared query is closed before its parameter is set and closed again after reading, so it
    // is left closed for its other users.
    list->close();
    list->parameters().paramByName(u"IdBaseType")->setValue(IdBaseType);
    list->open();
    m_attribs = readRows(*list, m_derived);
    list->close();
    // The blocker stops clear and addItem from firing attribChanged on a half-filled list. The
    // explicit call below then runs it once on the final state, including the empty case (index
    // -1: group hidden, display list empty).
    const QSignalBlocker block(cbAttrib);
    cbAttrib->clear();
    for (const Row &row : m_attribs)
        cbAttrib->addItem(row.Name, row.IdAttrib);
    cbAttrib->setCurrentIndex(m_attribs.isEmpty() ? -1 : 0);
    attribChanged();
}

void TfmInsertAttrib::attribChanged()
{
    const int index = cbAttrib->currentIndex();
    // In base mode this is always false, because no relation columns were read.
    const bool multiple = m_derived && index >= 0 && m_attribs.at(index).Multiple;
    lbGroup->setVisible(multiple);
    cbGroup->setVisible(multiple);
    if (!m_derived)
        return;
    // Cleared first, so with no chosen attribute the display combo ends up empty.
    m_displays.clear();
    if (index >= 0) {
        qrDisplay->close();
        qrDisplay->parameters().paramByName(u"IdType")->setValue(m_attribs.at(index).IdType);
        qrDisplay->open();
        m_displays = readRows(*qrDisplay, false);
        qrDisplay->close();
    }
    cbDisplay->clear();
    for (const Row &row : m_displays)
        cbDisplay->addItem(row.Name, row.Alias);
    cbDisplay->setCurrentIndex(m_displays.isEmpty() ? -1 : 0);
}

void TfmInsertAttrib::SetGroupNames(const QStringList &names)
{
    cbGroup->clear();
    cbGroup->addItems(names);
}

bool TfmInsertAttrib::GroupAsked() const
{
    const int index = cbAttrib->currentIndex();
    // The same test attribChanged uses for the group field's visibility, so the name is read only
    // when that field was shown.
    return m_derived && index >= 0 && m_attribs.at(index).Multiple;
}

QString TfmInsertAttrib::ChosenAlias() const
{
    const int index = cbAttrib->currentIndex();
    return index < 0 ? QString() : m_attribs.at(index).Alias;
}

QString TfmInsertAttrib::ChosenDisplayAlias() const
{
    const int index = cbDisplay->currentIndex();
    return index < 0 ? QString() : m_displays.at(index).Alias;
}

bool ShowInsertAttribDialog(int IdBaseType, bool Derived, QString &Alias, bool &Locked, const QStringList &GroupNames,
                            QString &GroupName, QString &DisplayAlias)
{
    // The out texts are cleared first, so a cancelled call or a base-mode call leaves them empty;
    // Locked is left untouched on cancel.
    Alias.clear();
    GroupName.clear();
    DisplayAlias.clear();
    TfmInsertAttrib dialog(Derived);
    dialog.SetGroupNames(GroupNames);
    dialog.Open(IdBaseType);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Alias = dialog.ChosenAlias();
    Locked = dialog.chLocked->isChecked();
    if (Derived) {
        DisplayAlias = dialog.ChosenDisplayAlias();
        if (dialog.GroupAsked())
            GroupName = dialog.cbGroup->currentText();
    }
    return true;
}
