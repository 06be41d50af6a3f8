#pragma once

#include <QString>

#include <exception>

// The text a report shows for a failure: for an error of the database server, what went wrong said in
// Russian with the value that caused it, then the server's own text; any other error's own message.
QString ReportErrorText(const std::exception &error);
