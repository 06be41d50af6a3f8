#pragma once

// The fixture of the related-attribute text, grid and file controls: the instance card's information
// space plus a "file" type (name, date, size, body and a note) that the article links several of, and
// the three controls registered as the program registers them.

#include "instancecardtest.h"

#include "cards/pictures/imagecontrols.h"
#include "cards/related/tzrderivedfilecontrol.h"
#include "cards/related/tzrderivedgridcontrol.h"
#include "cards/related/tzrderivedtextcontrol.h"
#include "cards/related/zrdrctrl.h"
#include "cards/scripting/zrscript.h"

class DerivedLinks : public InstanceCardTest {
protected:
    void SetUp() override
    {
        InstanceCardTest::SetUp();
        RegisterDerivedLinkControls();
        RegisterPascalScript();
        RegisterImageControls();
        fileAlias = prefix + QStringLiteral("File");
        fileType = sql("insert into MD_BaseTypes (BaseTypeName, BaseTypeAlias) values ('Файл', :a) returning IdBaseType",
                       {fileAlias})
                       .toInt();
        struct Attrib {
            QString *alias;
            const char *stem;
            int attribType;
        };
        // 2 date, 4 binary, 5 integer, 7 string.
        const Attrib attribs[] = {{&fName, "Name", 7}, {&fDate, "Date", 2}, {&fSize, "Size", 5},
                                  {&fBody, "Body", 4}, {&fNote, "Note", 7}};
        int ordinal = 0;
        for (const Attrib &a : attribs) {
            *a.alias = fileAlias + u'.' + QLatin1String(a.stem);
            sql("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, DataKind, BaseAttribName, BaseAttribAlias, "
                "Ordinal) select :t, :at, DataKind, :n, :a, :o from MD_BaseAttribTypes where IdBaseAttribType = :at2",
                {fileType, a.attribType, QString::fromLatin1(a.stem), *a.alias, ++ordinal, a.attribType});
        }
        dFiles = articleAlias + QStringLiteral(".Files");
        sql("insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, DerivedAttribName, "
            "DerivedAttribAlias, Ordinal) values (:t, :d, 2, 'Файлы', :a, 3)",
            {articleType, fileType, dFiles});
    }

    // A layout object of one of the controls.
    static QString linkBlock(const QString &name, const QString &cls, const QString &alias, int top, int height,
                             const QString &extra = QString())
    {
        return QStringLiteral("  object %1: %2\n    Left = 8\n    Top = %3\n    Width = 480\n    Height = %4\n"
                              "    AttribAlias = '%5'\n%6  end\n")
            .arg(name, cls)
            .arg(top)
            .arg(height)
            .arg(alias, extra);
    }

    QString fileAlias;
    int fileType = 0;
    QString fName, fDate, fSize, fBody, fNote, dFiles;
};
