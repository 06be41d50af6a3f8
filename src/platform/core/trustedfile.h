#pragma once

#include <QString>

namespace qv {

// Whether a file may tell the program what code to run (a class registry, a library it loads): only when
// no one but the user and the superuser can change it. The file and every folder above it must belong to
// the user or to the superuser, and none of them may be writable by other users: not by everyone, and not
// by a group unless that group is its owner's own (the group of the owner's name that holds no one else).
// A folder that others may write is accepted when it has the sticky bit (such as /tmp), since there
// others can neither remove nor replace what the user put in it. Links are followed: the file and the
// folders checked are those the links lead to.
//
// Answers the reason the file is refused ("файл принадлежит другому пользователю (nobody)", ...), or an
// empty text when it may be used. A file that does not exist is the caller's to report: it answers empty.
// When resolved is given it receives the file that was checked (the path with every link followed, empty
// when there is none): a caller that then opens the file opens that one, so that a link changed after the
// check leads nowhere else.
QString UntrustedFileReason(const QString &path, QString *resolved = nullptr);

} // namespace qv
