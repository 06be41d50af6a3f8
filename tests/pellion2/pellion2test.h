#pragma once

// The instance controller library registered in a class registry of the test's own, an administrator's
// connection to the test database, the client's instance exchange on it, and a small information space
// per test: an article type with an attribute of every value kind (a picture among them), a single link
// and a multiple link to an author type, and two authors. Message boxes are recorded instead of shown.

#include "platform/data/connection/connection.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tinstanceexchange.h"

#include <QByteArray>
#include <QDomElement>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

struct RecordedBox {
    MessageBoxKind kind;
    QString text;
    QString caption;
};

class PellionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a statement on the administrator's connection with ":Name" parameters taken in order from
    // values; the first column of the first row (invalid without one).
    QVariant sql(const QString &text, const QVariantList &values = {});
    QVariant sqlOn(qv::data::Connection &connection, const QString &text, const QVariantList &values = {});
    // A login of the information space in a role of its own (removed at the end of the test), with the
    // operations named and the base types allowed; connection is opened as it.
    QString makeLogin(const QString &stem, const QStringList &operations, const QList<int> &types,
                      qv::data::Connection &connection);

    // The element of an attribute in the document (base or related), null when there is none.
    static QDomElement attribElement(qv::xml::XmlDocument &doc, const QString &alias);
    // Sets an element's content as the card does: a CDATA section (none for an empty text) and `action`.
    static void setValue(qv::xml::XmlDocument &doc, const QString &alias, const QString &text);
    static void setLinks(qv::xml::XmlDocument &doc, const QString &alias, const QList<int> &ids);
    static QString valueOf(qv::xml::XmlDocument &doc, const QString &alias);
    static QList<int> linksOf(qv::xml::XmlDocument &doc, const QString &alias);
    static QByteArray randomBytes(qint64 size, quint32 seed);

    // Makes the article and author types of the fixture (aliases from prefix) and the two authors on the
    // connection's database, and sets the ids above to theirs.
    void createSpace(qv::data::Connection &c);

    // Saves a new article with the title and returns its id.
    int newArticle(const QString &title);

    QString prefix;
    QString articleAlias, authorAlias;
    int articleType = 0, authorType = 0;
    int author1 = 0, author2 = 0;
    QString aTitle, aLead, aBody, aDate, aFlag, aPages, aFee, aFile, aPhoto, dRubric, dAuthors;

    QTemporaryDir m_dir;
    qv::data::Connection m_admin;
    QObject m_sender;
    std::unique_ptr<TInstanceExchange> exchange;
    std::vector<RecordedBox> boxes;
    QStringList m_logins;
    MessageBoxHandler m_previousHandler;
};
