#pragma once

#include <QString>

#include <functional>

class QObject;
class QsciLexer;

// What a language class of the code editor names as its highlighter: how to make one and the file
// filter of the language ("SQL Files (*.sql)").
struct THighlighterClass {
    QString DefaultFilter;
    std::function<QsciLexer *(QObject *owner)> Create;
};
