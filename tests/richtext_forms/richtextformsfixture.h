#pragma once

// The fixture of the rich-text form tests: the demo content in the program's own database (loaded once
// per program), a data module over it, and the start-up registration of the rich-text parts around
// each test.

#include "platform/data/connection/connection.h"
#include "platform/data/datasets/query.h"
#include "richtext_forms/richtextpanels.h"
#include "shell/datamodule/tdm.h"

#include "demologin.h"
#include "shelldbtest.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class RichTextFormsFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registryDir = std::make_unique<QTemporaryDir>();
        qputenv("QV_REGISTRY_FILE", registryDir->filePath(QStringLiteral("registry.ini")).toLocal8Bit());
        admin = std::make_unique<qv::data::Connection>();
        shelltest::connect(*admin);
        // Another suite of the program may have loaded the demo content already.
        qv::data::Query loaded;
        loaded.setConnection(admin.get());
        loaded.setSqlText(QStringLiteral("SELECT COUNT(*) AS N FROM MD_BaseTypes WHERE BaseTypeAlias = 'Article'"));
        loaded.open();
        const bool present = loaded.fieldByName(u"N")->asInteger() > 0;
        loaded.close();
        if (!present)
            admin->execute(DemoScript());
        data = std::make_unique<Tdm>(*admin);
    }
    static void TearDownTestSuite()
    {
        data.reset();
        admin.reset();
        registryDir.reset();
    }
    void SetUp() override { RegisterRichTextPanels(); }
    void TearDown() override { UnregisterRichTextPanels(); }

    static inline std::unique_ptr<QTemporaryDir> registryDir;
    static inline std::unique_ptr<qv::data::Connection> admin;
    static inline std::unique_ptr<Tdm> data;
};
