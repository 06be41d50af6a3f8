#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The recovery copies of rich text saved in the content editor. They live in a folder of the user's own
// (mode 0700) and are private files (0600), written as new files and renamed into place, so a link or a
// file that someone else put under the name is never written through; a copy that is not a plain file of
// the user's own is never read.
namespace rvrecovery {

// The folder of the copies (in the program's local data folder).
QString folder();

// Where a copy was made: the server, the database and the login of the connection. Information spaces
// that hold the same ids (a copy of a database, a demo beside a real one) keep their copies apart: each
// origin has a folder of its own, and a copy is offered only where it was made.
struct Origin {
    QString server;
    QString database;
    QString login;
    // "сервер …, база данных …, пользователь …", as the question that offers a copy names it.
    QString text() const;
};
// The folder of the copies made at origin: a folder under folder() named by a digest of the origin.
QString folderOf(const Origin &origin);

// A name of this process's own for the copies of a new instance (which has no id yet): "new", the
// process id, "-" and a number counted per process.
QString newInstanceKey();
// Removes the copies of new instances in the folder that an ended process left (after a crash): no one
// can offer them again. The copies of processes that still run stay.
void removeOrphanedNewCopies(const QString &folder);

// What is under a copy's name.
enum class Presence { None, Own, Foreign };
Presence presence(const QString &path);
// The time an own copy was last written (invalid when there is none).
QDateTime writtenAt(const QString &path);

// Writes the text under the name; raises qv::Exception with the reason when the folder is not the user's
// own or the file cannot be written.
void write(const QString &path, const QString &text);
// The text of an own copy; nothing for a missing or foreign one.
std::optional<QString> read(const QString &path);
// Moves an own copy to another name (replacing what is there); false when there is none.
bool move(const QString &from, const QString &to);
// Removes what is under the name (a link itself, never its target).
void remove(const QString &path);

} // namespace rvrecovery
