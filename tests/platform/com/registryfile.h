#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Points the class registry at a file of its own for each test.
class RegistryFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("classes.reg"));
        qputenv("QV_CLASS_REGISTRY_FILE", m_file.toLocal8Bit());
    }
    void TearDown() override { qunsetenv("QV_CLASS_REGISTRY_FILE"); }

    QTemporaryDir m_dir;
    QString m_file;
};
