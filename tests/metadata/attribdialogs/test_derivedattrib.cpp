// The related attribute dialog: the look-ups with their buttons (the base-type chooser, Ctrl+Enter),
// the default method cleared with Delete, and its look of the dialog with properties.

#include "attribdialogstest.h"

#include "metadata/basetypes/tfmbasetypes.h"
#include "metadata/basetypes/tfmderivedattrib.h"
#include "metadata/basetypes/tfrmattribprops.h"
#include "metadata/trees/tfrmtypestree.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "qel_common/editors/tdxinplaceqellookupedit.h"
#include "qvtest.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class DerivedAttribDialog : public AttribDialogsTest {
protected:
    std::unique_ptr<TfmDerivedAttrib> dialog()
    {
        auto d = std::make_unique<TfmDerivedAttrib>(nullptr, adminConnection.get());
        d->SetLists(baseTypesSource, relationTypesSource);
        return d;
    }
    // Has the next chooser open the path in its tree, pick its last node and close with OK.
    void pickNext(QList<QPair<QChar, int>> path)
    {
        OnBaseTypeChooserShown = [this, path](TfmBaseTypes &chooser) {
            QTimer::singleShot(0, &chooser, [this, path, &chooser] {
                open(*chooser.Tree, path);
                chooser.Tree->SelectItem(path.last().first, path.last().second);
                chooser.UpdateActions();
                chooser.aOK->trigger();
                // A pick that failed half-way leaves the chooser open: it is cancelled.
                QTimer::singleShot(0, &chooser, [&chooser] {
                    if (chooser.btnCancel->isVisible())
                        chooser.btnCancel->click();
                });
            });
        };
    }
    // Counts the openings of the base-type list while it lives.
    int opens = 0;
    void countOpens()
    {
        baseTypes->AfterOpen = [this](qv::data::DataSet *) { ++opens; };
    }
};

TEST_F(DerivedAttribDialog, TheRelatedTypeChooserReopensTheListOnlyForAnotherType)
{
    auto d = dialog();
    d->SetTypeKey(typeB);
    EXPECT_EQ(d->edType->lookup()->currentText(), QStringLiteral("Тип B ") + prefix);
    countOpens();
    QList<QChar> asked;
    int answer = 0;
    d->SelectItem = [&](QChar kind) {
        asked.append(kind);
        return answer;
    };
    // The same type: the list stays as it was.
    answer = typeB;
    d->TypeButtonClick();
    EXPECT_EQ(opens, 0);
    EXPECT_EQ(d->TypeKey(), typeB);
    // Cancelled (0): nothing changes.
    answer = 0;
    d->TypeButtonClick();
    EXPECT_EQ(opens, 0);
    EXPECT_EQ(d->TypeKey(), typeB);
    // A type made after the list was read: the list is read again and shows it.
    const int newType = id(QStringLiteral("insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, Ordinal) "
                                          "values (:g, :n, :a, 8) returning IdBaseType"),
                           {group, QStringLiteral("Новый ") + prefix, prefix + QStringLiteral("New")});
    answer = newType;
    d->TypeButtonClick();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(d->TypeKey(), newType);
    EXPECT_EQ(d->edType->lookup()->currentText(), QStringLiteral("Новый ") + prefix);
    EXPECT_EQ(asked, (QList<QChar>{u'T', u'T', u'T'}));
    // The default method: a chosen method becomes the key; a cancelled chooser leaves it.
    answer = methodA;
    d->DefButtonClick();
    EXPECT_EQ(d->DefKey(), methodA);
    answer = 0;
    d->DefButtonClick();
    EXPECT_EQ(d->DefKey(), methodA);
    EXPECT_EQ(asked.mid(3), (QList<QChar>{u'M', u'M'}));
}

TEST_F(DerivedAttribDialog, TheButtonsOpenOnCtrlEnterWithTheRealChooser)
{
    auto d = dialog();
    d->SetTypeKey(typeB);
    d->show();
    countOpens();
    // The chooser picks type A in its tree and closes with OK.
    pickNext({{u'G', group}, {u'T', typeA}});
    QTest::keyClick(d->edType->lookup(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(d->TypeKey(), typeA);
    EXPECT_EQ(opens, 1);
    // The default method's button: a method of type A.
    pickNext({{u'G', group}, {u'T', typeA}, {u'M', methodA}});
    QTest::keyClick(d->edDef->lookup(), Qt::Key_Return, Qt::ControlModifier);
    OnBaseTypeChooserShown = nullptr;
    EXPECT_EQ(d->DefKey(), methodA);
    EXPECT_EQ(d->edDef->lookup()->currentText(), QStringLiteral("Все"));
}

TEST_F(DerivedAttribDialog, DeleteClearsTheDefaultMethodWhichReadsAsZero)
{
    auto d = dialog();
    d->edName->setText(QStringLiteral("Связь"));
    d->SetTypeKey(typeB);
    d->SetRelatKey(2);
    d->edAlias->setText(prefix + QStringLiteral("A.x"));
    d->SetDefKey(methodA);
    EXPECT_EQ(d->DefKey(), methodA);
    QTest::keyClick(d->edDef->lookup(), Qt::Key_Delete);
    EXPECT_EQ(d->DefKey(), 0);
    EXPECT_TRUE(d->edDef->lookup()->currentText().isEmpty());
    d->DoOK();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The card reads the keys and the relation-type row the look-up stands on.
    EXPECT_EQ(d->TypeKey(), typeB);
    EXPECT_EQ(d->RelatKey(), 2);
    EXPECT_EQ(relationTypes->fieldByName(u"IdRelationType")->value().toInt(), 2);
    EXPECT_TRUE(relationTypes->fieldByName(u"RelationPower")->value().toBool());
}

TEST_F(DerivedAttribDialog, MethodsAreListedAndKnownPropertiesOffered)
{
    sql(QStringLiteral("insert into MD_DerivedAttribProps (IdDerivedAttrib, PropertyAlias, PropertyValue) "
                       "values (:d, 'RVF_INSERT_DISABLE', 'True') returning 1"),
        {linkAB});
    auto d = dialog();
    EXPECT_TRUE(d->spMethods->active());
    QStringList names;
    for (d->spMethods->first(); !d->spMethods->eof(); d->spMethods->next())
        names.append(d->spMethods->fieldByName(u"BaseMethodName")->asString());
    EXPECT_TRUE(names.contains(QStringLiteral("Все")));
    EXPECT_EQ(d->Properties->KnownAliases.count(QStringLiteral("RVF_INSERT_DISABLE")), 1);
    EXPECT_TRUE(d->Properties->KnownValues.contains(QStringLiteral("True")));
    // It writes nothing: the dialog has no data set of its own besides the method list.
    EXPECT_TRUE(d->spMethods->readOnly());
}

TEST_F(DerivedAttribDialog, ScreenshotWithProperties)
{
    auto d = dialog();
    d->edName->setText(QStringLiteral("Стиль текста"));
    d->SetTypeKey(styleType);
    d->SetRelatKey(1);
    d->edAlias->setText(QStringLiteral("Default"));
    d->edDescript->setPlainText(QStringLiteral("Стиль форматированного текста статьи"));
    d->SetDefKey(styleMethod);
    TAttribPropertyList props = properties({{QStringLiteral("RVF_INSERT_DISABLE"), QStringLiteral("True")}});
    d->SetProps(&props);
    d->show();
    QApplication::processEvents();
    EXPECT_EQ(d->edDef->lookup()->currentText(), QStringLiteral("Стиль"));
    qvtest::saveScreenshot(d.get(), QStringLiteral("metadata_derivedattrib"));
}
