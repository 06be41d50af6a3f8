/*
 * Builds, once per benchmark process, a scratch database of generated documents and referenced
 * instances, plus the data module the export and import benchmarks run against. The constructor
 * registers the two controller libraries into a registry file inside its temporary folder, creates
 * the database and fills it with one SQL script. It then lists the documents into `documents` and
 * makes `data` over the connection. The destructor releases `data` and then `connection` before
 * dropping the database through `admin`. `scalar` returns the first cell of a query and needs
 * `connection` to be open.
 */
#pragma once

// The space that the export and import benchmarks work on: 1,000 generated documents, each linking to
// one of 50 referenced instances, 100 of the documents with a binary value of 1 MB, in a database of
// its own made from the template (dropped at the end), with the controller libraries registered.

#include "../benchdb.h"
#include "browse/tinstanceexport.h"
#include "platform/com/comruntime.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "shell/datamodule/tdm.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// The benchmarks check their instance counts against kDocuments + kReferences, which is 1,050, and
// the export reports kValues * kValueSize bytes per iteration, which is 100 MB.
constexpr int kDocuments = 1000;
constexpr int kReferences = 50;
constexpr int kValues = 100;
// Must stay a multiple of 32: the script builds each value from kValueSize / 32 SHA-256 digests of
// 32 bytes each, so 1,048,576 / 32 = 32,768 digests make exactly 1 MB.
constexpr qint64 kValueSize = 1024 * 1024;

struct ExportDocsSetup {
    // Declared first, so it is destroyed last, after everything that may use the registry file
    // inside it.
    QTemporaryDir dir;
    QString database;
    std::unique_ptr<qv::data::Connection> admin;
    std::unique_ptr<qv::data::Connection> connection;
    std::unique_ptr<Tdm> data;
    std::vector<TInstanceInfo> documents;

    explicit ExportDocsSetup(const QString &stem)
    {
        // The process id keeps two runs on one cluster in separate databases; for example, stem
        // bench_export_ and pid 4711 give bench_export_4711.
        database = stem + QString::number(QCoreApplication::applicationPid());
        // Must be set before the registrations below so that they are written into the temporary
        // folder.
        qputenv("QV_CLASS_REGISTRY_FILE", dir.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        // If either library fails to register, qFatal ends the process before any database is
        // made.
        if (qv::com::failed(qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY))) ||
            qv::com::failed(qv::com::RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY))))
            qFatal("cannot register the controller libraries");
        // Fills both pointers; the destructor uses admin for the drop, and every other query goes
        // through connection.
        benchCreateScratchDatabase(database, admin, connection);
        connection->setCommandTimeout(600);

        // Each insert returns its new IdBaseType, which scalar reads; the two ids become %1 and %2
        // of the script.
        const int docType = scalar("insert into MD_BaseTypes (BaseTypeName, BaseTypeAlias) values ('Документ', 'BenchDoc') "
                                   "returning IdBaseType").toInt();
        const int refType = scalar("insert into MD_BaseTypes (BaseTypeName, BaseTypeAlias) values ('Ссылка', 'BenchRef') "
                                   "returning IdBaseType").toInt();
        // Each arg call fills the lowest remaining placeholder, every occurrence of it: %1
        // document type, %2 referenced type, %3 kDocuments, %4 kReferences, %5 kValueSize, %6
        // kValues. A % followed by a space, as in d.n % %4, is not a placeholder and stays. The
        // link join pairs document n with reference 1 + n % 50, so document 1 links reference 2
        // and document 50 links reference 1, giving each reference 20 documents. Blobs go to the
        // first 100 documents by IdInstance.
        const QString script = QStringLiteral(R"(
            insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, DataKind, BaseAttribName, BaseAttribAlias, Ordinal)
            values (%1, 7, 6, 'Название', 'BenchDoc.Title', 1), (%1, 4, 3, 'Файл', 'BenchDoc.File', 2),
                   (%2, 7, 6, 'Название', 'BenchRef.Title', 1);
            insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, DerivedAttribName,
                                           DerivedAttribAlias, Ordinal)
            values (%1, %2, 1, 'Ссылка', 'BenchDoc.Ref', 3);
            insert into MD_Instances (IdBaseType, InstanceName) select %2, 'Ссылка ' || g from generate_series(1, %4) g;
            insert into MD_Instances (IdBaseType, InstanceName) select %1, 'Документ ' || g from generate_series(1, %3) g;
            insert into MD_DStoreString (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
            select i.IdInstance, b.IdBaseAttrib, i.IdBaseType, i.InstanceName
            from MD_Instances i join MD_BaseAttribs b on b.IdBaseType = i.IdBaseType and b.DataKind = 6
            where i.IdBaseType in (%1, %2);
            insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance, IdBaseType, IdBaseTypeDerived)
            select a.IdDerivedAttrib, d.IdInstance, r.IdInstance, %1, %2
            from (select IdInstance, row_number() over (order by IdInstance) as n from MD_Instances where IdBaseType = %1) d
            join (select IdInstance, row_number() over (order by IdInstance) as n from MD_Instances where IdBaseType = %2) r
              on r.n = 1 + d.n % %4
            cross join MD_DerivedAttribs a where a.DerivedAttribAlias = 'BenchDoc.Ref';
            insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
            select d.IdInstance, b.IdBaseAttrib, %1,
                   (select string_agg(sha256(int4send(d.IdInstance * 100000 + k)), '' order by k)
                    from generate_series(1, %5 / 32) k)
            from (select IdInstance from MD_Instances where IdBaseType = %1 order by IdInstance limit %6) d
            cross join MD_BaseAttribs b where b.BaseAttribAlias = 'BenchDoc.File';
            analyze;)")
                                   .arg(docType)
                                   .arg(refType)
                                   .arg(kDocuments)
                                   .arg(kReferences)
                                   .arg(kValueSize)
                                   .arg(kValues);
        connection->execute(script);
        qv::data::Command list;
        list.setConnection(connection.get());
        // Ordered by IdInstance, the same order the script's row_number numbered the documents in.
        list.setCommandText(QStringLiteral("select IdInstance, InstanceName from MD_Instances where IdBaseType = %1 "
                                           "order by IdInstance").arg(docType));
        const qv::data::Recordset rows = list.open();
        for (int i = 0; i < rows.count(); ++i)
            documents.emplace_back(rows.valueAt(i, 0).toInt(), docType, rows.valueAt(i, 1).toString(),
                                   QStringLiteral("BenchDoc"), QStringLiteral("Документ"));
        // Made only after every row exists and the documents are listed.
        data = std::make_unique<Tdm>(*connection);
    }

    ~ExportDocsSetup()
    {
        // data was built over *connection, so it is released first; the drop with force also ends
        // any session still open on the database.
        data.reset();
        connection.reset();
        admin->execute(QStringLiteral("drop database if exists %1 with (force)").arg(database));
    }

    // Runs sql on connection and returns the cell at row 0, column 0.
    QVariant scalar(const char *sql)
    {
        qv::data::Command cmd;
        cmd.setConnection(connection.get());
        cmd.setCommandText(QString::fromUtf8(sql));
        return cmd.open().valueAt(0, 0);
    }
};
